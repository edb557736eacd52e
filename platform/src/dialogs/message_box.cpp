// WinMessageBox: shown by the presenter, modal over the dialog that owns it.
#include "dialogs/open_dialogs.h"
#include "internal/scheduler.h"

using namespace dv;

// Packs its arguments into a request and returns the presenter's answer. With no presenter set it
// returns MBID_ERROR. Only an owner with an open dialog sets request.over, and null strings become
// empty.
ULONG WinMessageBox(HWND, HWND owner, PCSZ text, PCSZ caption, ULONG, ULONG style) {
  sched::enterCall("WinMessageBox");
  DialogPresenter* shower = dialogs::presenter();
  if (shower == nullptr) return MBID_ERROR;
  MessageBoxRequest request;
  request.owner = owner;
  if (const dialogs::DialogRun* run = dialogs::runOfDialog(owner)) request.over = &run->dialog;
  request.caption = caption != nullptr ? caption : "";
  request.text = text != nullptr ? text : "";
  request.style = style;
  return shower->showMessageBox(request);
}
