// The host's and the tests' settings of the clock.
#include "dormivue/host/clock.h"
#include "threads/thread_registry.h"

namespace dv {
namespace {

void takeTokenLocked(sched::ThreadRecord& me) {
  auto& s = sched::state();
  s.holder = me.tid;
  me.hasToken = true;
  me.state = sched::RunState::running;
}

}  // namespace

// A switch restarts the clock at 0; the caller keeps running (holding the token in
// virtual time).
bool setClockMode(ClockMode mode) {
  auto& s = sched::state();
  sched::Guard guard;
  if (!sched::onlyCallerLiveLocked()) return false;
  sched::ThreadRecord* me = sched::self();
  if (me == nullptr) me = sched::createOwnRecordLocked(nullptr);
  s.virtualMode = mode == ClockMode::virtualTime;
  sched::restartClockLocked();
  sched::applyKernelPriority(*me);
  if (mode == ClockMode::virtualTime) {
    takeTokenLocked(*me);
    sched::startWatchdog();
  } else {
    s.holder = 0;
    me->hasToken = false;
  }
  return true;
}

ClockMode clockMode() {
  return sched::isVirtual() ? ClockMode::virtualTime : ClockMode::real;
}

void setVirtualStartTime(uint32_t milliseconds) {
  sched::state().virtualStartMillis = milliseconds;
}

void setRealStartTime(uint32_t milliseconds) {
  auto& s = sched::state();
  s.realStartMillis = milliseconds;
  s.pinnedFromMicros = sched::notYetRead;
  s.realStartPinned = true;
}

// WinGetCurrentTime at t = 0: the set start in virtual time; in real time the steady
// clock's reading at the clock's start, or the start set with setRealStartTime.
uint32_t virtualStartTime() {
  auto& s = sched::state();
  return sched::isVirtual() ? s.virtualStartMillis.load() : s.realStartMillis.load();
}

void setCallCostMicros(uint32_t micros) {
  sched::state().callCost = micros;
}
uint32_t callCostMicros() {
  return sched::state().callCost.load();
}

uint64_t elapsedMicros() {
  return sched::nowMicros();
}

}  // namespace dv

namespace dv::sched {

void resetThreadsAndClockLocked() {
  auto& s = state();
  ThreadRecord* me = self();
  Record kept;
  if (me != nullptr) {
    restoreKernelPriority(*me);
    kept = s.threads.at(me->tid);
  }
  s.threads.clear();
  s.nextTid = 1;
  restartClockLocked();
  if (kept) {
    kept->tid = s.nextTid++;
    kept->priority = ThreadPriority{};
    kept->lastCall = "none";
    s.threads[kept->tid] = kept;
  } else {
    me = createOwnRecordLocked(nullptr);
  }
  me = self();
  if (isVirtual()) {
    takeTokenLocked(*me);
  } else {
    s.holder = 0;
    me->hasToken = false;
    me->state = RunState::running;
  }
}

}  // namespace dv::sched
