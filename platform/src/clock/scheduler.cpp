// The run token, the run queue and the deadlines of virtual time; the real-time
// counterparts of the same calls.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "clock/scheduler_state.h"
#include "internal/journal.h"
#include "threads/thread_registry.h"

namespace dv::sched {
namespace {

thread_local ThreadRecord* currentRecord = nullptr;
thread_local int lockDepth = 0;

struct ChannelImpl {
  std::condition_variable realWake;
  std::vector<ThreadRecord*> waiters;  // virtual time
};

ChannelImpl& implOf(WaitChannel& channel) {
  return *static_cast<ChannelImpl*>(channel.impl);
}

// The kernel wakes a sleeper tens of microseconds late, more on a virtual machine and
// more after a longer sleep: a 1 ms sleep would always last 1.03-1.1 ms. Each thread
// asks to be woken early by what nine in ten of its recent wake-ups from sleeps of
// about the same length were late by, at most an eighth of the sleep; the one wake-up
// in ten that then comes too soon waits out the rest, so no sleep is shorter than asked.
thread_local std::array<uint64_t, 5> usualLatenessMicros{};  // up to 1, 4, 16, 64 ms, longer

uint64_t& usualLatenessOfSleepsLike(uint64_t micros) {
  const auto millis = std::max<uint64_t>(micros / 1000, 1);
  const auto bucket = static_cast<size_t>(std::bit_width(millis - 1) + 1) / 2;
  return usualLatenessMicros[std::min(bucket, usualLatenessMicros.size() - 1)];
}

// Moves the estimate towards the tenth percentile of the lateness: down nine steps for
// each wake-up below it, up one for each at or above it.
void learnLateness(uint64_t& usual, uint64_t late) {
  if (late < usual) {
    usual -= std::min<uint64_t>(usual, 9);
  } else {
    ++usual;
  }
}

void sleepRealMicros(uint64_t micros) {
  using Clock = std::chrono::steady_clock;
  uint64_t& usual = usualLatenessOfSleepsLike(micros);
  // On the clock itself, not in whole microseconds, so that rounding cannot shorten it.
  const auto end = Clock::now() + std::chrono::microseconds(micros);
  const auto wakeAt = end - std::chrono::microseconds(std::min(usual, micros / 8));
  std::this_thread::sleep_until(wakeAt);
  const auto late = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - wakeAt);
  learnLateness(usual, static_cast<uint64_t>(std::max<int64_t>(late.count(), 0)));
  while (Clock::now() < end) std::this_thread::yield();
}

[[noreturn]] void abortUnregistered(const char* op) {
  std::fprintf(stderr,
               "dormivue: %s was called in virtual time from a thread that is not a platform "
               "thread\n",
               op);
  std::abort();
}

const char* describeWait(const ThreadRecord& record) {
  return record.waitingFor.empty() ? "nothing" : record.waitingFor.c_str();
}

[[noreturn]] void abortAllBlocked() {
  auto& s = state();
  std::fprintf(stderr,
               "dormivue: virtual clock: every platform thread is blocked and no wake-up is "
               "pending (t=%s ms)\n",
               journal::formatMillis(s.virtualNow.load()).c_str());
  for (const auto& [tid, record] : s.threads) {
    if (record->state == RunState::ended) continue;
    std::fprintf(stderr, "  thread %u (%s) waits in %s\n", tid, record->name.c_str(),
                 describeWait(*record));
  }
  std::fflush(stderr);
  std::abort();
}

void leaveChannelLocked(ThreadRecord* record) {
  if (record->channel == nullptr) return;
  auto& waiters = static_cast<ChannelImpl*>(record->channel)->waiters;
  waiters.erase(std::remove(waiters.begin(), waiters.end(), record), waiters.end());
  record->channel = nullptr;
}

void leaveWaitLocked(ThreadRecord* record) {
  if (record->deadline != noDeadline) state().sleepers.erase({record->deadline, record->tid});
  record->deadline = noDeadline;
  leaveChannelLocked(record);
  record->waitingFor.clear();
}

void wakeBlockedLocked(ThreadRecord* record) {
  leaveWaitLocked(record);
  enqueueLocked(record);
}

// A sleeper runs at its deadline: it goes ahead of the threads that were only waiting
// for their turn, behind those that came due before it.
void wakeAtDeadlineLocked(ThreadRecord* record) {
  auto& s = state();
  leaveWaitLocked(record);
  record->state = RunState::runnable;
  record->cameDue = true;
  const auto firstWaiting = std::find_if(s.runQueue.begin(), s.runQueue.end(),
                                         [](const ThreadRecord* r) { return !r->cameDue; });
  s.runQueue.insert(firstWaiting, record);
}

// Deadlines come due in (deadline, tid) order. True when a thread woke.
bool wakeDueLocked(uint64_t now) {
  auto& s = state();
  bool woke = false;
  while (!s.sleepers.empty() && s.sleepers.begin()->first <= now) {
    ThreadRecord* record = findLocked(s.sleepers.begin()->second);
    if (record == nullptr) {
      s.sleepers.erase(s.sleepers.begin());
      continue;
    }
    wakeAtDeadlineLocked(record);
    woke = true;
  }
  return woke;
}

void grantLocked(ThreadRecord* record) {
  auto& s = state();
  s.holder = record->tid;
  s.sliceStart = s.virtualNow.load();
  record->state = RunState::running;
  record->cameDue = false;
  record->hasToken = true;
  record->wake.notify_all();
}

void blockLocked(Guard& guard, ThreadRecord* me) {
  me->state = RunState::blocked;
  releaseTokenLocked(me);
  dispatchLocked();
  waitForTokenLocked(guard, me);
}

// The cost is charged only when it does not carry the clock past a deadline and the
// holder's time slice is not used up while others wait. A cost that ends exactly on a
// deadline is charged, and the holder then gives way so that the sleeper runs at it.
void switchPoint(const char* op, uint64_t cost) {
  auto& s = state();
  ThreadRecord* me = currentRecord;
  if (!s.virtualMode.load(std::memory_order_relaxed)) {
    if (me == nullptr) registerCaller(nullptr);
    return;
  }
  if (me == nullptr) abortUnregistered(op);
  Guard guard;
  if (!guard.outermost()) abortLockHeld(op);
  me->lastCall = op;
  s.callCount.fetch_add(1, std::memory_order_relaxed);
  for (;;) {
    const uint64_t now = s.virtualNow.load();
    if (!s.sleepers.empty() && now + cost > s.sleepers.begin()->first) {
      const uint64_t due = std::max(now, s.sleepers.begin()->first);
      s.virtualNow.store(due);
      wakeDueLocked(due);
      yieldLocked(guard, me);
      continue;
    }
    if (!s.runQueue.empty() && now - s.sliceStart >= timeSliceMicros) {
      yieldLocked(guard, me);
      continue;
    }
    s.virtualNow.store(now + cost);
    if (wakeDueLocked(now + cost)) yieldLocked(guard, me);
    return;
  }
}

ThreadRecord* virtualCaller(const char* op, Guard& guard) {
  ThreadRecord* me = currentRecord;
  if (me == nullptr) abortUnregistered(op);
  if (!guard.outermost()) abortLockHeld(op);
  me->lastCall = op;
  state().callCount.fetch_add(1, std::memory_order_relaxed);
  return me;
}

}  // namespace

State& state() {
  static State* instance = [] {
    auto* s = new State;
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    s->realStartNanos = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
    s->realStartMillis =
        static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
    return s;
  }();
  return *instance;
}

ThreadRecord* self() {
  return currentRecord;
}
void setSelf(ThreadRecord* record) {
  currentRecord = record;
}

Guard::Guard() {
  if (lockDepth == 0) lock_ = std::unique_lock(state().lock);
  ++lockDepth;
}

Guard::~Guard() {
  --lockDepth;
}

void abortLockHeld(const char* op) {
  std::fprintf(stderr, "dormivue: %s was called with the scheduler lock held\n", op);
  std::abort();
}

ThreadRecord* findLocked(TID tid) {
  auto& threads = state().threads;
  auto it = threads.find(tid);
  return it == threads.end() ? nullptr : it->second.get();
}

void enqueueLocked(ThreadRecord* record) {
  record->state = RunState::runnable;
  state().runQueue.push_back(record);
}

void releaseTokenLocked(ThreadRecord* me) {
  auto& s = state();
  me->hasToken = false;
  if (s.holder == me->tid) s.holder = 0;
}

void dispatchLocked() {
  auto& s = state();
  if (s.holder != 0) return;
  wakeDueLocked(s.virtualNow.load());
  if (s.runQueue.empty() && !s.sleepers.empty()) {
    const uint64_t due = std::max(s.virtualNow.load(), s.sleepers.begin()->first);
    s.virtualNow.store(due);
    wakeDueLocked(due);
  }
  if (s.runQueue.empty()) {
    const bool anyBlocked = std::any_of(s.threads.begin(), s.threads.end(), [](const auto& entry) {
      return entry.second->state == RunState::blocked;
    });
    if (anyBlocked) abortAllBlocked();
    return;
  }
  ThreadRecord* next = s.runQueue.front();
  s.runQueue.pop_front();
  grantLocked(next);
}

void waitForTokenLocked(Guard& guard, ThreadRecord* me) {
  me->wake.wait(guard.lock(), [me] { return me->hasToken; });
}

void yieldLocked(Guard& guard, ThreadRecord* me) {
  releaseTokenLocked(me);
  enqueueLocked(me);
  dispatchLocked();
  waitForTokenLocked(guard, me);
}

void restartClockLocked() {
  auto& s = state();
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  s.realStartNanos = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
  s.realStartMillis =
      static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
  s.realStartPinned = false;
  s.virtualNow = 0;
  s.sliceStart = 0;
  s.sleepers.clear();
  s.runQueue.clear();
}

uint64_t realElapsedMicros() {
  const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                       .count();
  return static_cast<uint64_t>(now - state().realStartNanos.load()) / 1000;
}

std::chrono::steady_clock::time_point realTimeOf(uint64_t micros) {
  return std::chrono::steady_clock::time_point(
             std::chrono::nanoseconds(state().realStartNanos.load())) +
         std::chrono::microseconds(micros);
}

// ---- the interface ----------------------------------------------------------------

void enterCall(const char* op) {
  switchPoint(op, state().callCost.load());
}
void enterBlockingCall(const char* op) {
  switchPoint(op, 0);
}

uint64_t nowMicros() {
  auto& s = state();
  return s.virtualMode.load(std::memory_order_relaxed) ? s.virtualNow.load() : realElapsedMicros();
}

bool isVirtual() {
  return state().virtualMode.load(std::memory_order_relaxed);
}

void sleepMicros(uint64_t micros, const char* op) {
  auto& s = state();
  if (!isVirtual()) {
    if (currentRecord == nullptr) registerCaller(nullptr);
    if (micros == 0) {
      std::this_thread::yield();
    } else {
      sleepRealMicros(micros);
    }
    return;
  }
  Guard guard;
  ThreadRecord* me = virtualCaller(op, guard);
  if (micros == 0) {
    if (!s.runQueue.empty()) yieldLocked(guard, me);
    return;
  }
  me->deadline = s.virtualNow.load() + micros;
  me->waitingFor = op;
  s.sleepers.insert({me->deadline, me->tid});
  blockLocked(guard, me);
}

WaitChannel::WaitChannel() : impl(new ChannelImpl) {}
WaitChannel::~WaitChannel() {
  delete static_cast<ChannelImpl*>(impl);
}

bool waitUntil(WaitChannel& channel, const std::function<bool()>& ready, uint64_t deadline,
               const char* what) {
  auto& s = state();
  auto& impl = implOf(channel);
  Guard guard;
  if (!isVirtual()) {
    if (!guard.outermost()) abortLockHeld(what);
    if (deadline == noDeadline) {
      impl.realWake.wait(guard.lock(), ready);
      return true;
    }
    return impl.realWake.wait_until(guard.lock(), realTimeOf(deadline), ready);
  }
  ThreadRecord* me = virtualCaller(what, guard);
  for (;;) {
    if (ready()) return true;
    if (deadline != noDeadline && s.virtualNow.load() >= deadline) return false;
    me->waitingFor = what;
    me->channel = &impl;
    impl.waiters.push_back(me);
    if (deadline != noDeadline) {
      me->deadline = deadline;
      s.sleepers.insert({deadline, me->tid});
    }
    blockLocked(guard, me);
  }
}

void notifyAll(WaitChannel& channel) {
  auto& impl = implOf(channel);
  Guard guard;
  impl.realWake.notify_all();
  if (impl.waiters.empty()) return;
  std::vector<ThreadRecord*> woken = impl.waiters;
  std::sort(woken.begin(), woken.end(),
            [](const ThreadRecord* a, const ThreadRecord* b) { return a->tid < b->tid; });
  for (ThreadRecord* record : woken) wakeBlockedLocked(record);
}

void withLock(const std::function<void()>& f) {
  Guard guard;
  f();
}

}  // namespace dv::sched
