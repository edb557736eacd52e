// Astrevo's configuration dialog: its template, laid out by the platform's dialog
// service, and its own value. The value's check keeps a typed count outside the spin
// button's limits out of the record.
#pragma once

#include "frame/dialog_items.h"
#include "frame/dialog_table.h"
#include "settings_record.h"

namespace space {

namespace item = frame::dialogItem;

constexpr DvDialogItem dialogItems[] = {
    item::dialogFrame(42, 18, 180, 100),
    item::spinButton(IDC_STAR_COUNT, 91, 58),
    item::label(12, 60, 73, 8, "Number of Stars"),
    item::speedSlider(104, 6),
    item::speedLabel(101, 41, 72),
    item::moduleLine(40, 84),
    item::credit(40, 76, 136, 8, "Dormivue screen saver modules"),
    item::okButton(12, 6),
    item::cancelButton(54, 6),
    item::enabledCheck(12, 26, 84),
    item::moduleIcon(12, 76),
};

constexpr frame::DialogValue dialogValues[] = {
    {&starCountField, "Sorry, but the number of stars must be between %d and %d!"},
};

}  // namespace space
