// Astrevo's configuration dialog template, laid out by the platform's dialog service.
#include "dormivue/dialog.h"
#include "space.h"

namespace space {

namespace {

constexpr ULONG frameStyle =
    WS_VISIBLE | WS_CLIPSIBLINGS | WS_SAVEBITS | FS_DLGBORDER | FCF_TITLEBAR;
constexpr ULONG spinStyle =
    SPBS_MASTER | SPBS_NUMERICONLY | SPBS_JUSTRIGHT | WS_GROUP | WS_TABSTOP | WS_VISIBLE;
constexpr ULONG sliderStyle =
    SLS_VERTICAL | SLS_LEFT | SLS_SNAPTOINCREMENT | WS_GROUP | WS_TABSTOP | WS_VISIBLE;
constexpr ULONG checkStyle = BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP | WS_VISIBLE;
constexpr ULONG textStyle = SS_TEXT | WS_VISIBLE;
constexpr ULONG groupTextStyle = SS_TEXT | WS_GROUP | WS_VISIBLE;
constexpr ULONG iconStyle = SS_ICON | WS_GROUP | WS_VISIBLE;
constexpr ULONG red = 0xFF0000u;

// The order is the order of the tab stops and groups.
const DvDialogItem items[] = {
    {WC_FRAME, frameStyle, IDD_CONFIGURATION, 42, 18, 180, 100, "Module configuration",
     DV_NO_COLOUR},
    {WC_SPINBUTTON, spinStyle, IDC_STAR_COUNT, 91, 58, 30, 12, nullptr, DV_NO_COLOUR},
    {WC_STATIC, groupTextStyle, DID_UNADDRESSED, 12, 60, 73, 8, "Number of Stars", DV_NO_COLOUR},
    {WC_SLIDER, sliderStyle, IDC_SPEED, 104, 6, 44, 32, nullptr, DV_NO_COLOUR},
    {WC_STATIC, textStyle, IDC_SPEED_LABEL, 101, 41, 72, 8, "Animation speed", DV_NO_COLOUR},
    {WC_STATIC, groupTextStyle, DID_UNADDRESSED, 40, 84, 118, 8, "Dormivue module", DV_NO_COLOUR},
    {WC_STATIC, textStyle, DID_UNADDRESSED, 40, 76, 136, 8, "Dormivue screen saver modules", red},
    {WC_BUTTON, BS_PUSHBUTTON | BS_DEFAULT | WS_TABSTOP | WS_VISIBLE, DID_OK, 12, 6, 40, 14, "OK",
     DV_NO_COLOUR},
    {WC_BUTTON, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, DID_CANCEL, 54, 6, 40, 14, "Cancel",
     DV_NO_COLOUR},
    {WC_BUTTON, checkStyle, IDC_ENABLED, 12, 26, 84, 10, "Module enabled", DV_NO_COLOUR},
    {WC_STATIC, iconStyle, DID_UNADDRESSED, 12, 76, 20, 16, "#10001", DV_NO_COLOUR},
};

}  // namespace

const DvDialog moduleDialogs[moduleDialogCount] = {
    {IDD_CONFIGURATION, items, sizeof items / sizeof items[0]}};

}  // namespace space
