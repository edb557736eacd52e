// Dialog entry points until the dialog engine lands: every dialog and message box
// reports that it cannot be shown, which callers already handle.
#include "dormivue/dialog.h"
#include "internal/scheduler.h"

using namespace dv;

ULONG WinDlgBox(HWND, HWND, PFNWP, HMODULE, ULONG, PVOID) {
  sched::enterCall("WinDlgBox");
  return DID_ERROR;
}

BOOL WinDismissDlg(HWND, ULONG) {
  sched::enterCall("WinDismissDlg");
  return FALSE;
}

MRESULT WinDefDlgProc(HWND, ULONG, MPARAM, MPARAM) {
  sched::enterCall("WinDefDlgProc");
  return nullptr;
}

ULONG WinMessageBox(HWND, HWND, PCSZ, PCSZ, ULONG, ULONG) {
  sched::enterCall("WinMessageBox");
  return MBID_ERROR;
}
