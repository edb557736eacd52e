// The scheduler's state, shared by the clock and the thread services. Everything in
// State is guarded by State::lock unless it is atomic.
#pragma once

#include <pthread.h>
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "dormivue/inspect.h"
#include "internal/scheduler.h"

namespace dv::sched {

constexpr uint64_t notYetRead = UINT64_MAX;  // State::pinnedFromMicros

enum class RunState { runnable, running, blocked, ended };

struct ThreadRecord {
  TID tid = 0;
  std::string name;
  // Started by DosCreateThread or _beginthread (joinable), or a registered OS thread.
  bool platformStarted = false;
  pthread_t handle{};
  const void* startRoutine = nullptr;
  pid_t kernelTid = 0;
  RunState state = RunState::runnable;
  bool released = false;     // the creator has journalled the creation
  bool joinClaimed = false;  // a DosWaitThread has taken it
  // Virtual scheduling.
  std::condition_variable wake;
  bool hasToken = false;
  uint64_t deadline = noDeadline;
  bool cameDue = false;  // queued because its deadline came, not merely waiting its turn
  void* channel = nullptr;
  std::string waitingFor;
  const char* lastCall = "none";
  ThreadPriority priority;
};

using Record = std::shared_ptr<ThreadRecord>;

struct State {
  std::mutex lock;
  std::atomic<bool> virtualMode{false};
  std::atomic<uint64_t> virtualNow{0};
  std::atomic<int64_t> realStartNanos{0};  // steady clock
  std::atomic<uint32_t> virtualStartMillis{0};
  std::atomic<uint32_t> realStartMillis{0};
  // setRealStartTime: real time counts for WinGetCurrentTime from its first call on.
  std::atomic<bool> realStartPinned{false};
  std::atomic<uint64_t> pinnedFromMicros{0};  // the clock's reading then, or notYetRead
  std::atomic<uint32_t> callCost{20};
  std::atomic<bool> recordOnly{false};
  std::atomic<uint64_t> callCount{0};  // for the watchdog

  TID holder = 0;
  uint64_t sliceStart = 0;
  std::deque<ThreadRecord*> runQueue;
  std::set<std::pair<uint64_t, TID>> sleepers;  // (deadline, tid)
  std::map<TID, Record> threads;
  TID nextTid = 1;
};

// Never destroyed: threads may still run while the process exits.
State& state();

// The calling thread's record, null when unregistered.
ThreadRecord* self();
void setSelf(ThreadRecord* record);

// The scheduler lock, reentrant for the calling thread (withLock inside a condition).
class Guard {
 public:
  Guard();
  ~Guard();
  Guard(const Guard&) = delete;
  Guard& operator=(const Guard&) = delete;
  // Only the outermost guard may wait on it.
  std::unique_lock<std::mutex>& lock() { return lock_; }
  bool outermost() const { return lock_.owns_lock(); }

 private:
  std::unique_lock<std::mutex> lock_;
};

ThreadRecord* findLocked(TID tid);

// A wait for the token under an inner guard would deadlock the scheduler.
[[noreturn]] void abortLockHeld(const char* op);

// ---- virtual-time primitives; all need the lock ---------------------------------
constexpr uint64_t timeSliceMicros = 1000;

// Hands the free token to the next runnable thread, jumping the clock to the
// earliest deadline when nothing is runnable; aborts when everything is blocked.
void dispatchLocked();
void releaseTokenLocked(ThreadRecord* me);
void waitForTokenLocked(Guard& guard, ThreadRecord* me);
// The holder goes to the tail of the run queue and waits for its turn.
void yieldLocked(Guard& guard, ThreadRecord* me);
// Puts a thread at the tail of the run queue (a new one, or one woken up).
void enqueueLocked(ThreadRecord* record);

// Restarts the clock at 0.
void restartClockLocked();
void startWatchdog();

uint64_t realElapsedMicros();
std::chrono::steady_clock::time_point realTimeOf(uint64_t micros);

// Restores the kernel's scheduling of a thread whose priority was applied.
void restoreKernelPriority(ThreadRecord& record);
void applyKernelPriority(ThreadRecord& record);

}  // namespace dv::sched
