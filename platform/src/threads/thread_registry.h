// Registration of platform threads in the scheduler's table.
#pragma once

#include "clock/scheduler_state.h"

namespace dv::sched {

// Registers the calling OS thread (once); in virtual time it returns holding the
// token. A null name picks "main" for the process's first thread, else "thread".
ThreadRecord* registerCaller(const char* name);
// Creates the caller's record without scheduling it.
ThreadRecord* createOwnRecordLocked(const char* name);
Record makeRecordLocked(const std::string& name);
// True when no registered thread but the caller is alive.
bool onlyCallerLiveLocked();
pid_t kernelThreadId();
// Forgets every thread but the caller, which becomes thread 1; the clock restarts.
void resetThreadsAndClockLocked();
// Where every thread end is announced (DosWaitThread waits on it).
WaitChannel& threadEndChannel();

}  // namespace dv::sched
