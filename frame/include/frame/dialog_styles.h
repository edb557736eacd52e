// The control styles that every module's configuration dialog template shares.
#pragma once

#include "dormivue/dialog.h"
#include "dormivue/module.h"
#include "dormivue/window.h"
#include "frame/frame.h"

namespace frame::dialogStyle {

constexpr ULONG frame = WS_VISIBLE | WS_CLIPSIBLINGS | WS_SAVEBITS | FS_DLGBORDER | FCF_TITLEBAR;
constexpr ULONG spin =
    SPBS_MASTER | SPBS_NUMERICONLY | SPBS_JUSTRIGHT | WS_GROUP | WS_TABSTOP | WS_VISIBLE;
// Snapping keeps the arm on one of the steps, so the position read back is a whole speed from 0 to
// 4.
constexpr ULONG slider =
    SLS_VERTICAL | SLS_LEFT | SLS_SNAPTOINCREMENT | WS_GROUP | WS_TABSTOP | WS_VISIBLE;
constexpr ULONG check = BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP | WS_VISIBLE;
constexpr ULONG text = SS_TEXT | WS_VISIBLE;
constexpr ULONG groupText = SS_TEXT | WS_GROUP | WS_VISIBLE;
constexpr ULONG icon = SS_ICON | WS_GROUP | WS_VISIBLE;
// BS_DEFAULT makes Enter press OK. Neither push button has WS_GROUP, so when listed together they
// share a group and the arrow keys move between them.
constexpr ULONG okButton = BS_PUSHBUTTON | BS_DEFAULT | WS_TABSTOP | WS_VISIBLE;
constexpr ULONG cancelButton = BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE;
constexpr ULONG creditRed = 0xFF0000u;

// The speed slider's five steps, 0 "slow" to 4 "fast".
constexpr DvSliderData speedSlider[] = {{IDC_SPEED, 5, 0, 0, 0}};
// Must equal the number of entries in speedSlider, since a template passes both.
constexpr ULONG speedSliderCount = 1;

}  // namespace frame::dialogStyle
