// The items a module's configuration dialog template is made of: the controls every
// module's dialog shows, at the module's own places, and the styles of the rest.
// The order of a template's items is the order of its tab stops and groups.
#pragma once

#include "dormivue/dialog.h"
#include "dormivue/module.h"
#include "dormivue/window.h"
#include "frame/frame.h"

namespace frame::dialogStyle {

constexpr ULONG frame = WS_VISIBLE | WS_CLIPSIBLINGS | WS_SAVEBITS | FS_DLGBORDER | FCF_TITLEBAR;
constexpr ULONG spin =
    SPBS_MASTER | SPBS_NUMERICONLY | SPBS_JUSTRIGHT | WS_GROUP | WS_TABSTOP | WS_VISIBLE;
constexpr ULONG slider =
    SLS_VERTICAL | SLS_LEFT | SLS_SNAPTOINCREMENT | WS_GROUP | WS_TABSTOP | WS_VISIBLE;
constexpr ULONG check = BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP | WS_VISIBLE;
constexpr ULONG text = SS_TEXT | WS_VISIBLE;
constexpr ULONG groupText = SS_TEXT | WS_GROUP | WS_VISIBLE;
constexpr ULONG icon = SS_ICON | WS_GROUP | WS_VISIBLE;
constexpr ULONG okButton = BS_PUSHBUTTON | BS_DEFAULT | WS_TABSTOP | WS_VISIBLE;
constexpr ULONG cancelButton = BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE;
constexpr ULONG creditRed = 0xFF0000u;

}  // namespace frame::dialogStyle

namespace frame::dialogItem {

// The template's first item; the caption is replaced by the title when it opens.
constexpr DvDialogItem dialogFrame(SHORT x, SHORT y, SHORT cx, SHORT cy) {
  return {WC_FRAME, dialogStyle::frame,     IDD_CONFIGURATION, x, y, cx,
          cy,       "Module configuration", DV_NO_COLOUR};
}
constexpr DvDialogItem enabledCheck(SHORT x, SHORT y, SHORT cx) {
  return {WC_BUTTON, dialogStyle::check, IDC_ENABLED, x, y, cx, 10, "Module enabled", DV_NO_COLOUR};
}
// Five steps, 0 "slow" to 4 "fast": the frame gives the template the slider's data.
constexpr DvDialogItem speedSlider(SHORT x, SHORT y) {
  return {WC_SLIDER, dialogStyle::slider, IDC_SPEED, x, y, 44, 32, nullptr, DV_NO_COLOUR};
}
constexpr DvDialogItem speedLabel(SHORT x, SHORT y, SHORT cx) {
  return {WC_STATIC, dialogStyle::text, IDC_SPEED_LABEL, x, y, cx,
          8,         "Animation speed", DV_NO_COLOUR};
}
constexpr DvDialogItem okButton(SHORT x, SHORT y) {
  return {WC_BUTTON, dialogStyle::okButton, DID_OK, x, y, 40, 14, "OK", DV_NO_COLOUR};
}
constexpr DvDialogItem cancelButton(SHORT x, SHORT y) {
  return {WC_BUTTON, dialogStyle::cancelButton, DID_CANCEL, x, y, 40, 14, "Cancel", DV_NO_COLOUR};
}
// The module's icon (IDI_MODULE).
constexpr DvDialogItem moduleIcon(SHORT x, SHORT y) {
  return {WC_STATIC, dialogStyle::icon, DID_UNADDRESSED, x, y, 20, 16, "#10001", DV_NO_COLOUR};
}
constexpr DvDialogItem moduleLine(SHORT x, SHORT y) {
  return {WC_STATIC, dialogStyle::groupText, DID_UNADDRESSED, x, y, 118,
          8,         "Dormivue module",      DV_NO_COLOUR};
}
constexpr DvDialogItem credit(SHORT x, SHORT y, SHORT cx, SHORT cy, const char* text) {
  return {WC_STATIC, dialogStyle::text,     DID_UNADDRESSED, x, y, cx, cy,
          text,      dialogStyle::creditRed};
}

// A module's own items.
constexpr DvDialogItem spinButton(ULONG id, SHORT x, SHORT y) {
  return {WC_SPINBUTTON, dialogStyle::spin, id, x, y, 30, 12, nullptr, DV_NO_COLOUR};
}
constexpr DvDialogItem label(SHORT x, SHORT y, SHORT cx, SHORT cy, const char* text) {
  return {WC_STATIC, dialogStyle::groupText, DID_UNADDRESSED, x, y, cx, cy, text, DV_NO_COLOUR};
}

}  // namespace frame::dialogItem
