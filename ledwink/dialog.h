// Ledwink's configuration dialog: its template, laid out by the platform's dialog
// service, and its own value, the blinking pattern's list. The list is filled when
// the dialog starts, not here.
#pragma once

#include "frame/dialog_items.h"
#include "frame/dialog_table.h"
#include "settings_record.h"

namespace ledwink {

namespace item = frame::dialogItem;

constexpr DvDialogItem dialogItems[] = {
    item::dialogFrame(42, 18, 180, 111),
    item::speedSlider(104, 6),
    item::speedLabel(103, 42, 75),
    item::moduleLine(38, 99),
    item::credit(38, 91, 136, 8, "Dormivue screen saver modules"),
    item::okButton(12, 6),
    item::cancelButton(54, 6),
    item::enabledCheck(12, 26, 81),
    item::moduleIcon(12, 91),
    item::label(13, 75, 105, 8, "Blinking Pattern:"),
    {WC_COMBOBOX, CBS_DROPDOWNLIST | WS_GROUP | WS_TABSTOP | WS_VISIBLE, IDC_PATTERN, 13, 24, 139,
     49, nullptr, DV_NO_COLOUR},
};

constexpr frame::DialogValue dialogValues[] = {
    {&patternField, nullptr},
};

}  // namespace ledwink
