// Astrevo's configuration dialog template, laid out by the platform's dialog service.
#include "dormivue/dialog.h"
#include "frame/dialog_styles.h"
#include "space.h"

namespace space {

namespace {

namespace dialogStyle = frame::dialogStyle;

// The order is the order of the tab stops and groups.
const DvDialogItem items[] = {
    {WC_FRAME, dialogStyle::frame, IDD_CONFIGURATION, 42, 18, 180, 100, "Module configuration",
     DV_NO_COLOUR},
    {WC_SPINBUTTON, dialogStyle::spin, IDC_STAR_COUNT, 91, 58, 30, 12, nullptr, DV_NO_COLOUR},
    {WC_STATIC, dialogStyle::groupText, DID_UNADDRESSED, 12, 60, 73, 8, "Number of Stars",
     DV_NO_COLOUR},
    {WC_SLIDER, dialogStyle::slider, IDC_SPEED, 104, 6, 44, 32, nullptr, DV_NO_COLOUR},
    {WC_STATIC, dialogStyle::text, IDC_SPEED_LABEL, 101, 41, 72, 8, "Animation speed",
     DV_NO_COLOUR},
    {WC_STATIC, dialogStyle::groupText, DID_UNADDRESSED, 40, 84, 118, 8, "Dormivue module",
     DV_NO_COLOUR},
    {WC_STATIC, dialogStyle::text, DID_UNADDRESSED, 40, 76, 136, 8, "Dormivue screen saver modules",
     dialogStyle::creditRed},
    {WC_BUTTON, dialogStyle::okButton, DID_OK, 12, 6, 40, 14, "OK", DV_NO_COLOUR},
    {WC_BUTTON, dialogStyle::cancelButton, DID_CANCEL, 54, 6, 40, 14, "Cancel", DV_NO_COLOUR},
    {WC_BUTTON, dialogStyle::check, IDC_ENABLED, 12, 26, 84, 10, "Module enabled", DV_NO_COLOUR},
    {WC_STATIC, dialogStyle::icon, DID_UNADDRESSED, 12, 76, 20, 16, "#10001", DV_NO_COLOUR},
};

}  // namespace

// The frame receives this array together with moduleDialogCount, so a further dialog needs that
// constant raised too. The item count is computed from the array, 11 at present, and follows when
// an item is added or removed. IDD_CONFIGURATION stands both here and in the leading frame item,
// and the two must agree. IDC_STAR_COUNT is likewise shared with starCountField, which ties the
// spin button to the record's field and its range of 1 to 50.
const DvDialog moduleDialogs[moduleDialogCount] = {
    {IDD_CONFIGURATION, items, sizeof items / sizeof items[0], dialogStyle::speedSlider,
     dialogStyle::speedSliderCount}};

}  // namespace space
