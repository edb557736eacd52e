// Tessmap's configuration dialog: its template, laid out by the platform's dialog
// service, and its own value.
#pragma once

#include "frame/dialog_items.h"
#include "frame/dialog_table.h"
#include "settings_record.h"

namespace tessmap {

namespace item = frame::dialogItem;

// Dialog coordinates grow upwards from the lower left corner, so the buttons at y 4 lie at the
// bottom and the icon at y 93 near the top. The spin button's IDC_POINTS must stay the control
// number named in pointsField.
constexpr DvDialogItem dialogItems[] = {
    item::dialogFrame(42, 18, 180, 116),
    item::spinButton(IDC_POINTS, 125, 54),
    item::label(12, 56, 109, 8, "Number of random points"),
    item::speedSlider(116, 4),
    item::speedLabel(103, 40, 74),
    item::moduleLine(37, 101),
    item::credit(37, 92, 142, 9, "Dormivue screen saver modules"),
    item::okButton(12, 4),
    item::cancelButton(54, 4),
    item::enabledCheck(11, 30, 82),
    item::moduleIcon(9, 93),
    item::label(37, 83, 128, 9, "Maps of random regions"),
    item::label(37, 75, 114, 8, "in as few colours as can be"),
};

// The two %d places take the limits, lower first: with pointsField, 5 and 125.
constexpr frame::DialogValue dialogValues[] = {
    {&pointsField, "Sorry, but the number of points must be between %d and %d"},
};

}  // namespace tessmap
