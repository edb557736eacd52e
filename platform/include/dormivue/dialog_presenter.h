// The host's side of the dialog engine. The platform keeps each open dialog's
// controls and their state; a presenter shows that state to a user (or a script) and
// edits it through the functions below, and tells the engine which command the user
// gave. Everything here runs on the dialog's thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dormivue/dialog.h"
#include "dormivue/module.h"

namespace dv {

enum class ControlKind {
  frame,
  checkBox,
  pushButton,
  spinButton,
  slider,
  dropDownList,
  text,
  icon
};

struct CheckBoxState {
  USHORT checked = 0;
};

// `typed` is the text as the user left it, which may lie outside the limits.
struct SpinButtonState {
  LONG lower = 0;
  LONG upper = 0;
  std::string typed = "0";
  bool numericOnly = false;
};

struct SliderState {
  USHORT increments = 0;  // of scale 1; the arm lies on 0 .. increments-1
  LONG arm = 0;
  USHORT tickSize = 0;
  std::vector<std::string> scaleText;  // one per increment, empty where none was set
};

struct ListState {
  std::vector<std::string> entries;
  LONG selection = LIT_NONE;
};

struct DialogControl {
  const DvDialogItem* item = nullptr;
  HWND window = 0;
  ControlKind kind = ControlKind::text;
  CheckBoxState check;
  SpinButtonState spin;
  SliderState slider;
  ListState list;
};

struct OpenDialog {
  HWND window = 0;
  HMODULE module = 0;
  const DvDialog* dialogTemplate = nullptr;
  std::vector<DialogControl> controls;  // the template's items after the frame, in order

  DialogControl* control(ULONG id) {
    for (DialogControl& c : controls) {
      if (c.item->id == id) return &c;
    }
    return nullptr;
  }
  // The push button that Enter presses; 0 when the template has none.
  ULONG defaultButton() const {
    for (const DialogControl& c : controls) {
      if (c.kind == ControlKind::pushButton && (c.item->style & BS_DEFAULT) != 0) return c.item->id;
    }
    return 0;
  }
};

// What the user did next, as the engine delivers it to the dialog procedure.
struct UserCommand {
  enum class Kind {
    command,     // WM_COMMAND with `id` (a push button, Enter as the default button, Esc)
    close,       // the window was closed from outside: WM_CLOSE
    inputEnded,  // no more input will come (a script ran out, the display went away)
  };
  Kind kind = Kind::inputEnded;
  ULONG id = 0;
};

struct MessageBoxRequest {
  HWND owner = 0;
  const OpenDialog* over = nullptr;  // the open dialog that owns the box, if any
  std::string caption;
  std::string text;
  ULONG style = 0;
};

class DialogPresenter {
 public:
  virtual ~DialogPresenter() = default;
  // Called after WM_INITDLG. False, with a one-line reason, when it cannot show it.
  virtual bool showDialog(OpenDialog& dialog, std::string& reason) = 0;
  // Waits for the user's next command, having applied the user's edits to the state.
  virtual UserCommand nextCommand(OpenDialog& dialog) = 0;
  virtual void hideDialog(OpenDialog& dialog) = 0;
  // Shows the box modally and returns the button pressed (MBID_OK), or MBID_ERROR.
  virtual ULONG showMessageBox(const MessageBoxRequest& request) = 0;
};

// Not owned; null (the default) makes WinDlgBox and WinMessageBox fail.
DV_API void setDialogPresenter(DialogPresenter* presenter);
// Why the last WinDlgBox of this process returned DID_ERROR; empty when it did not.
DV_API std::string lastDialogError();
DV_API std::string windowText(HWND window);

// The image of a module's icon whose side is closest to `side` among those that show
// anything, as 0xAARRGGBB pels
// (row 0 at the top, alpha 0 where transparent); false when there is none.
struct IconPicture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> argb;
};
DV_API bool moduleIconPicture(HMODULE module, ULONG id, int side, IconPicture& out);

// Edits as a user makes them. False, leaving the state as it was, when the edit is
// refused: a character a numeric-only spin button does not take, an arm position or
// entry that does not exist.
DV_API bool typeIntoSpinButton(SpinButtonState& spin, std::string_view text);
// Whether `text` may stand in the field: digits with at most a leading minus when
// numeric-only, anything otherwise.
DV_API bool spinButtonAccepts(const SpinButtonState& spin, std::string_view text);
// One arrow step from the typed value (brought inside the limits first).
DV_API void stepSpinButton(SpinButtonState& spin, LONG direction);
DV_API bool moveSliderArm(SliderState& slider, LONG position);
DV_API bool chooseListEntry(ListState& list, LONG index);
// The typed text as a number: false for an empty or malformed text; a number beyond
// 32 bits saturates, so that a range check still refuses it.
DV_API bool spinButtonValue(const SpinButtonState& spin, LONG& value);

}  // namespace dv
