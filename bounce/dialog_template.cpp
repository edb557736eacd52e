// Caromel's configuration dialog template, laid out by the platform's dialog service.
#include "bounce.h"
#include "dormivue/dialog.h"
#include "frame/dialog_styles.h"

namespace bounce {

namespace {

namespace dialogStyle = frame::dialogStyle;

// The order is the order of the tab stops and groups.
const DvDialogItem items[] = {
    {WC_FRAME, dialogStyle::frame, IDD_CONFIGURATION, 54, -3, 180, 135, "Module configuration",
     DV_NO_COLOUR},
    {WC_SPINBUTTON, dialogStyle::spin, IDC_LINE_COUNT, 84, 90, 30, 12, nullptr, DV_NO_COLOUR},
    {WC_STATIC, dialogStyle::groupText, DID_UNADDRESSED, 25, 92, 50, 8, "Clear count",
     DV_NO_COLOUR},
    {WC_SLIDER, dialogStyle::slider, IDC_SPEED, 104, 7, 44, 32, nullptr, DV_NO_COLOUR},
    {WC_STATIC, dialogStyle::text, IDC_SPEED_LABEL, 102, 42, 74, 8, "Animation speed",
     DV_NO_COLOUR},
    {WC_STATIC, dialogStyle::groupText, DID_UNADDRESSED, 39, 117, 118, 8, "Dormivue module",
     DV_NO_COLOUR},
    {WC_BUTTON, dialogStyle::okButton, DID_OK, 12, 6, 40, 14, "OK", DV_NO_COLOUR},
    {WC_BUTTON, dialogStyle::cancelButton, DID_CANCEL, 58, 6, 40, 14, "Cancel", DV_NO_COLOUR},
    {WC_BUTTON, dialogStyle::check, IDC_ENABLED, 12, 28, 79, 10, "Module enabled", DV_NO_COLOUR},
    {WC_STATIC, dialogStyle::icon, DID_UNADDRESSED, 12, 110, 20, 16, "#10001", DV_NO_COLOUR},
    {WC_STATIC, dialogStyle::groupText, DID_UNADDRESSED, 39, 109, 115, 8, "Dormivue screen savers",
     dialogStyle::creditRed},
    {WC_SPINBUTTON, dialogStyle::spin, IDC_COLOUR_RUN, 84, 70, 30, 12, nullptr, DV_NO_COLOUR},
    {WC_STATIC, dialogStyle::groupText, DID_UNADDRESSED, 25, 72, 52, 8, "Color count",
     DV_NO_COLOUR},
    {WC_BUTTON, BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE, IDC_BLANK_FIRST, 12, 52, 123, 10,
     "Blank Screen First", DV_NO_COLOUR},
};

}  // namespace

// The count comes from the array, so a control added to items is carried along without a second
// edit. The id must stay IDD_CONFIGURATION, because that is what configure() passes to WinDlgBox.
// Once the dialog is loaded, initDialog finds controls by id and not by position: IDC_ENABLED and
// IDC_SPEED directly, the line count, colour run and blank-first controls through controlId in
// their settings fields. An item whose id differs from its field's controlId would therefore not
// be filled or read. The slider data travels beside the items and names its control by IDC_SPEED.
const DvDialog moduleDialogs[moduleDialogCount] = {
    {IDD_CONFIGURATION, items, sizeof items / sizeof items[0], dialogStyle::speedSlider,
     dialogStyle::speedSliderCount}};

}  // namespace bounce
