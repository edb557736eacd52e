// Caromel's configuration dialog: its template, laid out by the platform's dialog
// service, and its own values, read and checked in this order.
#pragma once

#include "frame/dialog_items.h"
#include "frame/dialog_table.h"
#include "settings_record.h"

namespace bounce {

namespace item = frame::dialogItem;

// The controls carry the same IDs as the fields in settings_record.h, which ties each one to its
// value. The credit and the last check box are written out because their styles differ from the
// shared helpers: the credit starts a group, and the check box does not.
constexpr DvDialogItem dialogItems[] = {
    item::dialogFrame(54, -3, 180, 135),
    item::spinButton(IDC_LINE_COUNT, 84, 90),
    item::label(25, 92, 50, 8, "Clear count"),
    item::speedSlider(104, 7),
    item::speedLabel(102, 42, 74),
    item::moduleLine(39, 117),
    item::okButton(12, 6),
    item::cancelButton(58, 6),
    item::enabledCheck(12, 28, 79),
    item::moduleIcon(12, 110),
    {WC_STATIC, frame::dialogStyle::groupText, DID_UNADDRESSED, 39, 109, 115, 8,
     "Dormivue screen savers", frame::dialogStyle::creditRed},
    item::spinButton(IDC_COLOUR_RUN, 84, 70),
    item::label(25, 72, 52, 8, "Color count"),
    {WC_BUTTON, BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE, IDC_BLANK_FIRST, 12, 52, 123, 10,
     "Blank Screen First", DV_NO_COLOUR},
};

// The two %d stand for the field's bounds, 1 and 100 for lineCount, 1 and 50 for colourRun. A
// check box has no range to miss, hence no message.
constexpr frame::DialogValue dialogValues[] = {
    {&lineCountField, "Sorry, but the number of lines displayed must be between %d and %d!"},
    {&colourRunField,
     "Sorry, but the number of lines that are displayed in the same color must be between %d "
     "and %d!"},
    {&blankFirstField, nullptr},
};

}  // namespace bounce
