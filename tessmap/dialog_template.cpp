// Tessmap's configuration dialog template, laid out by the platform's dialog service.
#include "dormivue/dialog.h"
#include "frame/dialog_styles.h"
#include "tessmap.h"

namespace tessmap {

namespace {

namespace dialogStyle = frame::dialogStyle;

// The order is the order of the tab stops and groups.
const DvDialogItem items[] = {
    {WC_FRAME, dialogStyle::frame, IDD_CONFIGURATION, 42, 18, 180, 116, "Module configuration",
     DV_NO_COLOUR},
    {WC_SPINBUTTON, dialogStyle::spin, IDC_POINTS, 125, 54, 30, 12, nullptr, DV_NO_COLOUR},
    {WC_STATIC, dialogStyle::groupText, DID_UNADDRESSED, 12, 56, 109, 8, "Number of random points",
     DV_NO_COLOUR},
    {WC_SLIDER, dialogStyle::slider, IDC_SPEED, 116, 4, 44, 32, nullptr, DV_NO_COLOUR},
    {WC_STATIC, dialogStyle::text, IDC_SPEED_LABEL, 103, 40, 74, 8, "Animation speed",
     DV_NO_COLOUR},
    {WC_STATIC, dialogStyle::groupText, DID_UNADDRESSED, 37, 101, 118, 8, "Dormivue module",
     DV_NO_COLOUR},
    {WC_STATIC, dialogStyle::text, DID_UNADDRESSED, 37, 92, 142, 9, "Dormivue screen saver modules",
     dialogStyle::creditRed},
    {WC_BUTTON, dialogStyle::okButton, DID_OK, 12, 4, 40, 14, "OK", DV_NO_COLOUR},
    {WC_BUTTON, dialogStyle::cancelButton, DID_CANCEL, 54, 4, 40, 14, "Cancel", DV_NO_COLOUR},
    {WC_BUTTON, dialogStyle::check, IDC_ENABLED, 11, 30, 82, 10, "Module enabled", DV_NO_COLOUR},
    {WC_STATIC, dialogStyle::icon, DID_UNADDRESSED, 9, 93, 20, 16, "#10001", DV_NO_COLOUR},
    {WC_STATIC, dialogStyle::groupText, DID_UNADDRESSED, 37, 83, 128, 9, "Maps of random regions",
     DV_NO_COLOUR},
    {WC_STATIC, dialogStyle::groupText, DID_UNADDRESSED, 37, 75, 114, 8,
     "in as few colours as can be", DV_NO_COLOUR},
};

}  // namespace

// The bound comes from tessmap.h, whose extern declaration also gives this const array the
// external linkage that resources.cpp needs to hand it to the frame. Raising moduleDialogCount
// without adding an entry here would leave a zeroed dialog at the end, while a surplus entry does
// not compile. The item count is taken from the array, 13 at present with the WC_FRAME entry
// included, so adding a control needs no second edit. The limits of the IDC_POINTS spin button are
// not in this template: pointsField names that control and carries its range of 5 to 125.
const DvDialog moduleDialogs[moduleDialogCount] = {
    {IDD_CONFIGURATION, items, sizeof items / sizeof items[0], dialogStyle::speedSlider,
     dialogStyle::speedSliderCount}};

}  // namespace tessmap
