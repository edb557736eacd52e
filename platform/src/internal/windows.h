// Window table, as other services need it.
#pragma once

#include <functional>

#include "dormivue/window.h"

namespace dv::windows {

// The message queue of the thread that created the window, 0 for an unknown window.
HMQ queueOf(HWND hwnd);
// Calls the window's procedure (no platform lock held); for WinDispatchMsg and WinSendMsg.
MRESULT callWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// Drops the classes whose procedure lies in a module about to be unloaded.
void forgetClasses(const std::function<bool(const void* procedure)>& belongsToModule);

}  // namespace dv::windows
