/*
 * Keeps the table of thread records: it adds platform threads and outside OS threads, and takes
 * them out again. An outside thread registers itself through registerCaller and is forgotten by a
 * thread-local hook at its exit, whereas a platform thread's record stays after its end until
 * someone joins it. The joinClaimed flag, set under the scheduler lock, decides who that is, so
 * each handle is joined once. Functions ending in Locked expect the caller to hold that lock.
 */
#include "threads/thread_registry.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "internal/threads.h"

namespace dv::sched {
namespace {

// Forgets a registered OS thread (not one the platform started) when it exits. The
// process's main thread is left alone: its exit is the process's.
void forgetForeignThread() {
  ThreadRecord* me = self();
  if (me == nullptr || me->platformStarted) return;
  auto& s = state();
  Guard guard;
  setSelf(nullptr);
  me->state = RunState::ended;
  s.runQueue.erase(std::remove(s.runQueue.begin(), s.runQueue.end(), me), s.runQueue.end());
  // Read before the token is given up, since the next thread needs dispatching only if this one
  // held it.
  const bool wasHolder = s.holder == me->tid;
  releaseTokenLocked(me);
  s.threads.erase(me->tid);
  if (wasHolder && s.virtualMode) dispatchLocked();
}

// Its destructor runs at thread exit and acts only where createOwnRecordLocked armed it.
struct ExitHook {
  bool armed = false;
  ~ExitHook() {
    if (armed) forgetForeignThread();
  }
};
thread_local ExitHook exitHook;

}  // namespace

pid_t kernelThreadId() {
  return static_cast<pid_t>(syscall(SYS_gettid));
}

Record makeRecordLocked(const std::string& name) {
  auto& s = state();
  auto record = std::make_shared<ThreadRecord>();
  record->tid = s.nextTid++;
  record->name = name;
  s.threads[record->tid] = record;
  return record;
}

ThreadRecord* createOwnRecordLocked(const char* name) {
  // On Linux the main thread's kernel id equals the process id.
  const bool mainThread = kernelThreadId() == getpid();
  const char* chosen = name != nullptr ? name : (mainThread ? "main" : "thread");
  ThreadRecord* record = makeRecordLocked(chosen).get();
  record->kernelTid = kernelThreadId();
  record->state = RunState::running;
  setSelf(record);
  if (!mainThread) exitHook.armed = true;
  return record;
}

// Repeated calls return the existing record and ignore the new name.
ThreadRecord* registerCaller(const char* name) {
  if (self() != nullptr) return self();
  Guard guard;
  // In virtual time registration ends in a wait for the token, so a caller already holding the
  // lock is refused before a record is made.
  if (state().virtualMode && !guard.outermost()) abortLockHeld("thread registration");
  ThreadRecord* record = createOwnRecordLocked(name);
  if (state().virtualMode) {
    enqueueLocked(record);
    dispatchLocked();
    waitForTokenLocked(guard, record);
  }
  return record;
}

// Ended threads that nobody has joined yet do not count as alive.
bool onlyCallerLiveLocked() {
  const ThreadRecord* me = self();
  for (const auto& [tid, record] : state().threads) {
    if (record.get() != me && record->state != RunState::ended) return false;
  }
  return true;
}

}  // namespace dv::sched

namespace dv::threads {

TID current() {
  const sched::ThreadRecord* me = sched::self();
  return me == nullptr ? 0 : me->tid;
}

// Joins the module's ended threads and returns false if any still runs; those stay in the table
// for a later call.
bool reapModuleThreads(const std::function<bool(const void* startRoutine)>& belongsToModule) {
  std::vector<sched::Record> candidates;
  {
    sched::Guard guard;
    for (const auto& [tid, record] : sched::state().threads) {
      if (record->platformStarted && !record->joinClaimed) candidates.push_back(record);
    }
  }
  // The test runs without the scheduler lock: it may take the loader's.
  std::vector<sched::Record> mine;
  for (const auto& record : candidates) {
    if (belongsToModule(record->startRoutine)) mine.push_back(record);
  }
  bool allEnded = true;
  std::vector<sched::Record> toJoin;
  {
    sched::Guard guard;
    for (const auto& record : mine) {
      // The lock was dropped during the test, so another waiter may have claimed the thread
      // meanwhile.
      if (record->joinClaimed) continue;
      if (record->state != sched::RunState::ended) {
        allEnded = false;
        continue;
      }
      record->joinClaimed = true;
      sched::state().threads.erase(record->tid);
      toJoin.push_back(record);
    }
  }
  // Joined outside the lock, so a thread still on its way out does not hold up the others.
  for (const auto& record : toJoin) pthread_join(record->handle, nullptr);
  return allEnded;
}

}  // namespace dv::threads

namespace dv {

TID registerCurrentThread(const char* name) {
  return sched::registerCaller(name)->tid;
}

TID currentThreadId() {
  return threads::current();
}

std::vector<TID> liveThreads() {
  std::vector<TID> live;
  sched::Guard guard;
  for (const auto& [tid, record] : sched::state().threads) {
    if (record->state != sched::RunState::ended) live.push_back(tid);
  }
  return live;
}

// Identifier 0 means the caller; `out` is untouched on false.
bool queryThreadPriority(TID tid, ThreadPriority& out) {
  sched::Guard guard;
  const sched::ThreadRecord* record = tid == 0 ? sched::self() : sched::findLocked(tid);
  if (record == nullptr) return false;
  out = record->priority;
  return true;
}

}  // namespace dv
