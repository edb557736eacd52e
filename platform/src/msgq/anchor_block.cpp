// Anchor blocks: one per thread, numbered by the thread's identifier.
#include "dormivue/inspect.h"
#include "dormivue/window.h"
#include "internal/scheduler.h"
#include "internal/threads.h"

// Registers a caller that is not a platform thread yet (in virtual time too).
DV_EXTERN_C HAB WinInitialize(ULONG) {
  if (dv::threads::current() == 0) dv::registerCurrentThread(nullptr);
  dv::sched::enterCall("WinInitialize");
  return dv::threads::current();
}

DV_EXTERN_C BOOL WinTerminate(HAB hab) {
  dv::sched::enterCall("WinTerminate");
  return hab != 0 ? TRUE : FALSE;
}
