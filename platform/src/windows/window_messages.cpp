// Delivering messages to window procedures. Sending is a direct, synchronous call on
// the sender's thread.
#include "internal/scheduler.h"
#include "internal/windows.h"
#include "windows/window_table.h"

namespace dv::windows {

HMQ queueOf(HWND hwnd) {
  auto& t = table();
  std::lock_guard guard(t.lock);
  const Window* w = findWindow(t, hwnd);
  return w != nullptr ? w->queue : 0;
}

// The procedure pointer is copied inside the inner block so that the lock is released before the
// call. A procedure that calls a window service would otherwise block on the mutex its own thread
// holds. An unknown window yields null.
MRESULT callWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  PFNWP procedure = nullptr;
  {
    auto& t = table();
    std::lock_guard guard(t.lock);
    if (const Window* w = findWindow(t, hwnd)) procedure = w->procedure;
  }
  return procedure != nullptr ? procedure(hwnd, msg, mp1, mp2) : nullptr;
}

// Windows already created keep their own procedure pointer; only later class lookups are affected.
// The predicate runs under the table lock, so it must not call anything that takes it.
void forgetClasses(const std::function<bool(const void* procedure)>& belongsToModule) {
  auto& t = table();
  std::lock_guard guard(t.lock);
  std::erase_if(t.classes, [&](const auto& entry) {
    return belongsToModule(reinterpret_cast<const void*>(entry.second));
  });
}

}  // namespace dv::windows

using namespace dv;

// Null also accepts a WM_CREATE passed on to here.
MRESULT WinDefWindowProc(HWND, ULONG, MPARAM, MPARAM) {
  sched::enterCall("WinDefWindowProc");
  return nullptr;
}

MRESULT WinDispatchMsg(HAB, PQMSG qmsg) {
  sched::enterCall("WinDispatchMsg");
  if (qmsg == nullptr) return nullptr;
  return windows::callWindowProc(qmsg->hwnd, qmsg->msg, qmsg->mp1, qmsg->mp2);
}

MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  sched::enterCall("WinSendMsg");
  return windows::callWindowProc(hwnd, msg, mp1, mp2);
}
