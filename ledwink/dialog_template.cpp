// Ledwink's configuration dialog template, laid out by the platform's dialog service.
// The pattern list is filled when the dialog starts, not here.
#include "dormivue/dialog.h"
#include "frame/dialog_styles.h"
#include "ledwink.h"

namespace ledwink {

namespace {

namespace dialogStyle = frame::dialogStyle;

// The order is the order of the tab stops and groups.
const DvDialogItem items[] = {
    {WC_FRAME, dialogStyle::frame, IDD_CONFIGURATION, 42, 18, 180, 111, "Module configuration",
     DV_NO_COLOUR},
    {WC_SLIDER, dialogStyle::slider, IDC_SPEED, 104, 6, 44, 32, nullptr, DV_NO_COLOUR},
    {WC_STATIC, dialogStyle::text, IDC_SPEED_LABEL, 103, 42, 75, 8, "Animation speed",
     DV_NO_COLOUR},
    {WC_STATIC, dialogStyle::groupText, DID_UNADDRESSED, 38, 99, 118, 8, "Dormivue module",
     DV_NO_COLOUR},
    {WC_STATIC, dialogStyle::text, DID_UNADDRESSED, 38, 91, 136, 8, "Dormivue screen saver modules",
     dialogStyle::creditRed},
    {WC_BUTTON, dialogStyle::okButton, DID_OK, 12, 6, 40, 14, "OK", DV_NO_COLOUR},
    {WC_BUTTON, dialogStyle::cancelButton, DID_CANCEL, 54, 6, 40, 14, "Cancel", DV_NO_COLOUR},
    {WC_BUTTON, dialogStyle::check, IDC_ENABLED, 12, 26, 81, 10, "Module enabled", DV_NO_COLOUR},
    {WC_STATIC, dialogStyle::icon, DID_UNADDRESSED, 12, 91, 20, 16, "#10001", DV_NO_COLOUR},
    {WC_STATIC, dialogStyle::groupText, DID_UNADDRESSED, 13, 75, 105, 8,
     "Blinking Pattern:", DV_NO_COLOUR},
    {WC_COMBOBOX, CBS_DROPDOWNLIST | WS_GROUP | WS_TABSTOP | WS_VISIBLE, IDC_PATTERN, 13, 24, 139,
     49, nullptr, DV_NO_COLOUR},
};

}  // namespace

const DvDialog moduleDialogs[moduleDialogCount] = {
    {IDD_CONFIGURATION, items, sizeof items / sizeof items[0], dialogStyle::speedSlider,
     dialogStyle::speedSliderCount}};

}  // namespace ledwink
