// The dialogs that WinDlgBox has open on any thread, innermost last, and the
// presenter that shows them. Entries are reached only from the dialog's own thread
// once registered; the list itself is guarded.
#pragma once

#include <string>

#include "dormivue/dialog_presenter.h"

namespace dv::dialogs {

struct DialogRun {
  OpenDialog dialog;
  bool dismissed = false;
  ULONG result = DID_ERROR;
};

void registerRun(DialogRun& run);
void unregisterRun(DialogRun& run);
DialogRun* runOfDialog(HWND dialog);  // null when no open dialog has that window
DialogControl* controlOfWindow(HWND window);

DialogPresenter* presenter();
void setLastError(std::string reason);

// The procedure of every control window: the control messages act on its state.
MRESULT controlProc(HWND window, ULONG msg, MPARAM mp1, MPARAM mp2);

}  // namespace dv::dialogs
