// WinDlgBox: builds the dialog and its controls from the module's template, runs the
// modal loop on the calling thread through the presenter, and tears it all down.
#include <cstdio>
#include <cstring>

#include "dialogs/open_dialogs.h"
#include "internal/resources.h"
#include "internal/scheduler.h"
#include "internal/windows.h"

namespace dv::dialogs {
namespace {

// The button, spin button, slider and combo box classes decide by name; anything unrecognised, a
// missing class included, becomes plain text. A button of any style but BS_AUTOCHECKBOX counts as
// a push button.
ControlKind kindOf(const DvDialogItem& item) {
  const char* cls = item.controlClass != nullptr ? item.controlClass : "";
  if (std::strcmp(cls, WC_BUTTON) == 0) {
    return (item.style & BS_PRIMARYSTYLES) == BS_AUTOCHECKBOX ? ControlKind::checkBox
                                                              : ControlKind::pushButton;
  }
  if (std::strcmp(cls, WC_SPINBUTTON) == 0) return ControlKind::spinButton;
  if (std::strcmp(cls, WC_SLIDER) == 0) return ControlKind::slider;
  if (std::strcmp(cls, WC_COMBOBOX) == 0) return ControlKind::dropDownList;
  // The mask drops the higher style bits, so an icon is still recognised when other flags are set
  // on it.
  if (std::strcmp(cls, WC_STATIC) == 0 && (item.style & 0x7Fu) == SS_ICON) return ControlKind::icon;
  return ControlKind::text;
}

// A slider without an entry in the template's slider table gets 0 increments, which leaves it with
// no scale text and no valid arm position.
USHORT sliderIncrements(const DvDialog& dialog, ULONG itemId) {
  for (ULONG i = 0; i < dialog.sliderCount; ++i) {
    if (dialog.sliders[i].itemId == itemId) return dialog.sliders[i].scale1Increments;
  }
  return 0;
}

// The control keeps a pointer to the template item, so the template must outlive it. The scale
// text gets one slot for each increment here, and SLM_SETSCALETEXT refuses ticks beyond that size.
DialogControl controlFor(const DvDialog& dialog, const DvDialogItem& item) {
  DialogControl control;
  control.item = &item;
  control.kind = kindOf(item);
  if (control.kind == ControlKind::spinButton) {
    control.spin.numericOnly = (item.style & SPBS_NUMERICONLY) != 0;
  }
  if (control.kind == ControlKind::slider) {
    control.slider.increments = sliderIncrements(dialog, item.id);
    control.slider.scaleText.resize(control.slider.increments);
  }
  return control;
}

RECTL rectOf(const DvDialogItem& item) {
  return RECTL{item.x, item.y, item.x + item.cx, item.y + item.cy};
}

// The windows exist from here until the destructor, which also takes the dialog out
// of the list of open ones.
class DialogWindows {
 public:
  explicit DialogWindows(DialogRun& run) : run_(run) {}
  // This runs on every return from runDialog after the object is built, failures included. When
  // create found no message queue, the window is 0 and registered_ is still false, so neither step
  // is taken.
  ~DialogWindows() {
    if (run_.dialog.window != 0) windows::destroyWindow(run_.dialog.window);
    if (registered_) unregisterRun(run_);
  }
  DialogWindows(const DialogWindows&) = delete;
  DialogWindows& operator=(const DialogWindows&) = delete;

  // Item 0 of the template is the dialog's frame and the rest are its controls. The caller must
  // rule out an empty template first, or itemCount - 1 would wrap around.
  bool create(HWND parent, HWND owner, PFNWP dialogProc, std::string& reason) {
    const DvDialog& dialog = *run_.dialog.dialogTemplate;
    const DvDialogItem& frame = dialog.items[0];
    run_.dialog.window = windows::insertPlainWindow(
        {parent, dialogProc, frame.text, frame.style, rectOf(frame), owner, frame.id});
    if (run_.dialog.window == 0) {
      reason = "the calling thread has no message queue";
      return false;
    }
    run_.dialog.controls.reserve(dialog.itemCount - 1);
    for (ULONG i = 1; i < dialog.itemCount; ++i) {
      DialogControl control = controlFor(dialog, dialog.items[i]);
      control.window = windows::insertPlainWindow(
          {run_.dialog.window, controlProc, dialog.items[i].text, dialog.items[i].style,
           rectOf(dialog.items[i]), run_.dialog.window, dialog.items[i].id});
      run_.dialog.controls.push_back(control);
    }
    // The run is registered once its list of controls is complete, and before runDialog sends
    // WM_INITDLG, whose handler may already message the controls or dismiss the dialog.
    registerRun(run_);
    registered_ = true;
    return true;
  }

 private:
  DialogRun& run_;
  bool registered_ = false;
};

// Nothing is returned: a command ends the dialog only if the procedure it reaches calls
// WinDismissDlg, which runDialog sees in run.dismissed. The end of input is delivered as an
// ordinary close, which gives the procedure the chance to dismiss.
void deliver(DialogRun& run, const UserCommand& command) {
  const HWND window = run.dialog.window;
  switch (command.kind) {
    case UserCommand::Kind::command:
      windows::callWindowProc(window, WM_COMMAND, MPFROMSHORT(command.id),
                              MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
      break;
    case UserCommand::Kind::close:
    case UserCommand::Kind::inputEnded:
      windows::callWindowProc(window, WM_CLOSE, nullptr, nullptr);
      break;
  }
}

std::string describe(HMODULE module, ULONG id) {
  char text[96];
  std::snprintf(text, sizeof text, "module %u has no dialog template %u", module, id);
  return text;
}

// The caller of WinDlgBox sees only DID_ERROR; the reason is left as the last error, which
// runDialog clears at its start so that an earlier failure's text does not linger.
ULONG fail(std::string reason) {
  setLastError(std::move(reason));
  return DID_ERROR;
}

ULONG runDialog(HWND parent, HWND owner, PFNWP dialogProc, HMODULE module, ULONG id,
                PVOID createParams) {
  setLastError("");
  const DvDialog* dialogTemplate = resources::findDialog(module, id);
  if (dialogTemplate == nullptr || dialogTemplate->itemCount == 0)
    return fail(describe(module, id));
  if (dialogProc == nullptr) return fail("no dialog procedure was given");
  DialogPresenter* shower = presenter();
  if (shower == nullptr) return fail("no dialog presenter is set up to show the dialog");
  DialogRun run;
  run.dialog.module = module;
  run.dialog.dialogTemplate = dialogTemplate;
  // Declared after run, so it is destroyed before it: the destructor still uses the run to destroy
  // the window and unregister.
  DialogWindows windows(run);
  std::string reason;
  if (!windows.create(parent, owner, dialogProc, reason)) return fail(reason);
  // The procedure sets up its controls before the presenter shows anything. The local variable
  // named windows does not hide the namespace here, because a name before :: is looked up only
  // among namespaces and types.
  windows::callWindowProc(run.dialog.window, WM_INITDLG, nullptr, createParams);
  // A procedure may dismiss the dialog while handling WM_INITDLG; it is then never shown, so there
  // is nothing to hide.
  if (run.dismissed) return run.result;
  if (!shower->showDialog(run.dialog, reason)) return fail(reason);
  while (!run.dismissed) {
    const UserCommand command = shower->nextCommand(run.dialog);
    deliver(run, command);
    // With no more input to come, a dialog that ignored the close could keep the loop turning for
    // ever, so it ends as an error. If the close did dismiss it, the result it gave is returned as
    // usual.
    if (command.kind == UserCommand::Kind::inputEnded && !run.dismissed) {
      shower->hideDialog(run.dialog);
      return fail("the dialog's input ended while the dialog was still open");
    }
  }
  shower->hideDialog(run.dialog);
  return run.result;
}

}  // namespace
}  // namespace dv::dialogs

using namespace dv;

ULONG WinDlgBox(HWND parent, HWND owner, PFNWP dialogProc, HMODULE module, ULONG dialogId,
                PVOID createParams) {
  sched::enterCall("WinDlgBox");
  return dialogs::runDialog(parent, owner, dialogProc, module, dialogId, createParams);
}

// This only marks the run. The windows and control states last until runDialog returns, so a
// procedure can still read its controls after the call. A second call before then replaces the
// result.
BOOL WinDismissDlg(HWND dialog, ULONG result) {
  sched::enterCall("WinDismissDlg");
  dialogs::DialogRun* run = dialogs::runOfDialog(dialog);
  if (run == nullptr) return FALSE;
  run->dismissed = true;
  run->result = result;
  return TRUE;
}

MRESULT WinDefDlgProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM) {
  sched::enterCall("WinDefDlgProc");
  switch (msg) {
    case WM_COMMAND:
      // The command's id becomes the result of WinDlgBox, so an unhandled push button with id 5
      // makes it return 5.
      WinDismissDlg(dialog, SHORT1FROMMP(mp1));
      return nullptr;
    case WM_CLOSE:
      // The close goes back through the dialog's own procedure, so one that handles DID_CANCEL
      // treats both alike. If it passes the command on to here, the WM_COMMAND case dismisses the
      // dialog with DID_CANCEL.
      return windows::callWindowProc(dialog, WM_COMMAND, MPFROMSHORT(DID_CANCEL),
                                     MPFROM2SHORT(CMDSRC_OTHER, FALSE));
    default:
      return nullptr;
  }
}
