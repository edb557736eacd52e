// Window table, as other services need it.
#pragma once

#include <functional>

#include "dormivue/window.h"

namespace dv::windows {

// The message queue of the thread that created the window, 0 for an unknown window.
HMQ queueOf(HWND hwnd);
// Calls the window's procedure (no platform lock held); for WinDispatchMsg and WinSendMsg.
MRESULT callWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// A window with a procedure of its own and no class, made without WM_CREATE: the
// dialog engine's dialog and control windows. 0 when the thread has no message queue
// or the parent is unknown.
struct PlainWindow {
  HWND parent;
  PFNWP procedure;
  const char* text;
  ULONG style;
  RECTL frame;
  HWND owner;
  ULONG id;
};
HWND insertPlainWindow(const PlainWindow& window);
// Sends WM_DESTROY, destroys the children, then frees the window and whatever
// presentation spaces it still holds. False for an unknown window or one already
// being destroyed.
bool destroyWindow(HWND hwnd);
// Drops the classes whose procedure lies in a module about to be unloaded.
void forgetClasses(const std::function<bool(const void* procedure)>& belongsToModule);

}  // namespace dv::windows
