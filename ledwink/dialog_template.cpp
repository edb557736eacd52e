// Ledwink's configuration dialog template, laid out by the platform's dialog service.
// The pattern list is filled when the dialog starts, not here.
#include "dormivue/dialog.h"
#include "ledwink.h"

namespace ledwink {

namespace {

constexpr ULONG frameStyle =
    WS_VISIBLE | WS_CLIPSIBLINGS | WS_SAVEBITS | FS_DLGBORDER | FCF_TITLEBAR;
constexpr ULONG sliderStyle =
    SLS_VERTICAL | SLS_LEFT | SLS_SNAPTOINCREMENT | WS_GROUP | WS_TABSTOP | WS_VISIBLE;
constexpr ULONG checkStyle = BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP | WS_VISIBLE;
constexpr ULONG textStyle = SS_TEXT | WS_VISIBLE;
constexpr ULONG groupTextStyle = SS_TEXT | WS_GROUP | WS_VISIBLE;
constexpr ULONG iconStyle = SS_ICON | WS_GROUP | WS_VISIBLE;
constexpr ULONG red = 0xFF0000u;

// The order is the order of the tab stops and groups.
const DvDialogItem items[] = {
    {WC_FRAME, frameStyle, IDD_CONFIGURATION, 42, 18, 180, 111, "Module configuration",
     DV_NO_COLOUR},
    {WC_SLIDER, sliderStyle, IDC_SPEED, 104, 6, 44, 32, nullptr, DV_NO_COLOUR},
    {WC_STATIC, textStyle, IDC_SPEED_LABEL, 103, 42, 75, 8, "Animation speed", DV_NO_COLOUR},
    {WC_STATIC, groupTextStyle, DID_UNADDRESSED, 38, 99, 118, 8, "Dormivue module", DV_NO_COLOUR},
    {WC_STATIC, textStyle, DID_UNADDRESSED, 38, 91, 136, 8, "Dormivue screen saver modules", red},
    {WC_BUTTON, BS_PUSHBUTTON | BS_DEFAULT | WS_TABSTOP | WS_VISIBLE, DID_OK, 12, 6, 40, 14, "OK",
     DV_NO_COLOUR},
    {WC_BUTTON, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, DID_CANCEL, 54, 6, 40, 14, "Cancel",
     DV_NO_COLOUR},
    {WC_BUTTON, checkStyle, IDC_ENABLED, 12, 26, 81, 10, "Module enabled", DV_NO_COLOUR},
    {WC_STATIC, iconStyle, DID_UNADDRESSED, 12, 91, 20, 16, "#10001", DV_NO_COLOUR},
    {WC_STATIC, groupTextStyle, DID_UNADDRESSED, 13, 75, 105, 8, "Blinking Pattern:", DV_NO_COLOUR},
    {WC_COMBOBOX, CBS_DROPDOWNLIST | WS_GROUP | WS_TABSTOP | WS_VISIBLE, IDC_PATTERN, 13, 24, 139,
     49, nullptr, DV_NO_COLOUR},
};

}  // namespace

const DvDialog moduleDialogs[moduleDialogCount] = {
    {IDD_CONFIGURATION, items, sizeof items / sizeof items[0]}};

}  // namespace ledwink
