// The clock and the scheduler behind every platform call. In virtual time only the
// holder of the run token runs; every call is a switch point and costs a fixed time.
#pragma once

#include <cstdint>
#include <functional>

#include "dormivue/types.h"

namespace dv::sched {

constexpr uint64_t noDeadline = UINT64_MAX;

// Every non-blocking platform call begins here, with no platform lock held.
// Virtual: charges the call cost, may hand the token on (time slice, due deadline),
// aborts for an unregistered thread. Real: registers an unregistered caller.
void enterCall(const char* op);
// The entry of a call that may block (DosSleep, DosWaitThread, WinGetMsg, DosBeep):
// a switch point like enterCall, but free of cost.
void enterBlockingCall(const char* op);

// Elapsed time of the platform clock in microseconds.
uint64_t nowMicros();
bool isVirtual();
// WinGetCurrentTime's value, read without making a call.
uint32_t currentTimeMillis();

// Blocks the caller for `micros` (a DosSleep or DosBeep); costs no call time.
void sleepMicros(uint64_t micros, const char* op);

// A place where threads wait for a condition that other platform threads change
// (a message posted, a thread ended). The condition is read and changed only under
// the scheduler's lock: see withLock.
class WaitChannel {
 public:
  WaitChannel();
  ~WaitChannel();
  WaitChannel(const WaitChannel&) = delete;
  WaitChannel& operator=(const WaitChannel&) = delete;
  void* impl = nullptr;
};

// Blocks until ready() is true (evaluated under the scheduler lock, on the waiting
// thread) or the deadline (absolute, platform clock) passes. Returns ready()'s last
// value. `what` names the wait in the all-blocked report. A notification wakes every
// waiter of the channel, which then tests its condition again.
bool waitUntil(WaitChannel& channel, const std::function<bool()>& ready, uint64_t deadline,
               const char* what);
// Wakes the threads waiting on the channel so that they test their condition again.
// Call it after changing the condition (inside or outside withLock).
void notifyAll(WaitChannel& channel);
// Runs f under the scheduler's lock (for state that waitUntil conditions read).
void withLock(const std::function<void()>& f);

}  // namespace dv::sched
