// DosCreateThread and the runtime's thread start and end, on pthreads.
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "dormivue/dos.h"
#include "internal/journal.h"
#include "internal/messages.h"
#include "threads/thread_registry.h"

#ifndef MADV_POPULATE_WRITE
// For system headers that lack the name. A kernel that doesn't know the advice refuses it, and
// commitOwnStack ignores the result.
#define MADV_POPULATE_WRITE 23
#endif

namespace dv::sched {
namespace {

// The modules ask for stacks sized for their original platform (1,000 bytes for the
// pacing thread); the C library and the sanitizers here need far more.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr size_t platformMinimumStack = 1024 * 1024;
#else
constexpr size_t platformMinimumStack = 256 * 1024;
#endif

// Only chooses the names used in the journal and for enterCall; threadMain picks the routine by
// which pointer in StartInfo is set.
enum class Kind { dos, runtime };

// What the new thread needs to begin. It belongs to the creator until pthread_create succeeds, and
// to threadMain from then on.
struct StartInfo {
  Record record;
  PFNTHREAD dosStart = nullptr;
  ULONG param = 0;
  void (*runtimeStart)(void*) = nullptr;
  void* arg = nullptr;
  bool commitStack = false;
};

// Per thread, so a role set on one thread can't end up on a thread that another one creates.
thread_local std::string nextRole;

// Raises the request to the minimum, then rounds up to whole pages. With 4096-byte pages and no
// sanitizer, 1000 becomes 262144 and 300000 becomes 303104 (74 pages).
size_t stackSizeFor(ULONG requested) {
  const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const size_t wanted = std::max<size_t>(requested, platformMinimumStack);
  return (wanted + page - 1) / page * page;
}

// Best effort: a committed stack only spares page faults later.
void commitOwnStack() {
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return;
  void* low = nullptr;
  size_t size = 0;
  pthread_attr_getstack(&attr, &low, &size);
  pthread_attr_destroy(&attr);
  const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  char marker = 0;
  // The stack grows downwards, so the pages still unused lie below `marker`. Its own page and the
  // one beneath are left out, as is the lowest page of the stack.
  const uintptr_t top = (reinterpret_cast<uintptr_t>(&marker) & ~(page - 1)) - page;
  const uintptr_t bottom = reinterpret_cast<uintptr_t>(low) + page;
  // The comparison also keeps the unsigned length from wrapping on a very small stack.
  if (top > bottom) madvise(reinterpret_cast<void*>(bottom), top - bottom, MADV_POPULATE_WRITE);
}

void awaitStart(ThreadRecord& record) {
  Guard guard;
  record.kernelTid = kernelThreadId();
  applyKernelPriority(record);
  // `released` is a flag tested under the lock, so a release that comes before this wait is not
  // lost. Under virtual scheduling the thread needs the token as well.
  record.wake.wait(guard.lock(),
                   [&record] { return record.released && (!isVirtual() || record.hasToken); });
}

// Runs when the start routine returns and when _endthread unwinds the thread.
struct EndOfThread {
  ThreadRecord& record;
  ~EndOfThread() {
    journal::Line("threadEnd").tid(record.tid).field("target", record.tid);
    Guard guard;
    // Set under the same lock as the notification below, so that a thread waiting for this end
    // finds the state already changed when it wakes.
    record.state = RunState::ended;
    record.waitingFor = "its end";
    if (isVirtual()) releaseTokenLocked(&record);
    notifyAll(threadEndChannel());
    if (isVirtual()) dispatchLocked();
    setSelf(nullptr);
  }
};

void* threadMain(void* argument) {
  std::unique_ptr<StartInfo> info(static_cast<StartInfo*>(argument));
  const Record record = info->record;
  setSelf(record.get());
  // The kernel may let a sleep run 50 µs long to batch wake-ups; a drawing loop that
  // yields with 1 ms sleeps would lose a tenth of its frames to it.
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
  // Done before waiting for the release, so the page faults are not taken inside the start
  // routine.
  if (info->commitStack) commitOwnStack();
  awaitStart(*record);
  // Declared after `record`, so it is destroyed first and its reference still holds while the end
  // is reported.
  EndOfThread end{*record};
  if (info->dosStart != nullptr) {
    info->dosStart(info->param);
  } else {
    info->runtimeStart(info->arg);
  }
  return nullptr;
}

// Any failure other than EINVAL, such as EAGAIN at the process limit, is reported as lack of
// memory.
APIRET errorOfCreate(int error) {
  return error == EINVAL ? ERROR_INVALID_PARAMETER : ERROR_NOT_ENOUGH_MEMORY;
}

// Starts the thread held back until released; its record is in the table.
APIRET startThread(std::unique_ptr<StartInfo>& info, ULONG stackSize, const void* routine,
                   const std::string& name, TID& tid) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  int error = pthread_attr_setstacksize(&attr, stackSizeFor(stackSize));
  if (error != 0) {
    pthread_attr_destroy(&attr);
    return errorOfCreate(error);
  }
  Record record;
  {
    // The lock covers only the making of the record; it is free again during pthread_create and
    // while a failure is reported to the user.
    Guard guard;
    record = makeRecordLocked(name);
    record->platformStarted = true;
    record->startRoutine = routine;
  }
  // Must be set before pthread_create, since the new thread reads it at once.
  info->record = record;
  pthread_t handle{};
  error = pthread_create(&handle, &attr, threadMain, info.get());
  pthread_attr_destroy(&attr);
  // The module only sees an error code; the user learns why.
  if (error == EAGAIN) {
    messages::report((name == "thread" ? std::string("a thread") : "the " + name + " thread") +
                     " cannot start: " + std::strerror(error) +
                     " (the limit on processes is reached)");
  }
  Guard guard;
  if (error != 0) {
    // Takes back the record made above, so that no entry stays for a thread that never ran.
    state().threads.erase(record->tid);
    return errorOfCreate(error);
  }
  // The new thread owns the structure now and may already have freed it; release() forgets the
  // pointer without touching what it points to.
  info.release();
  // The thread is still held back in awaitStart, so handle and queue entry are in place before its
  // start routine runs.
  record->handle = handle;
  if (isVirtual()) enqueueLocked(record.get());
  tid = record->tid;
  return NO_ERROR;
}

void releaseThread(TID tid) {
  Guard guard;
  ThreadRecord* record = findLocked(tid);
  if (record == nullptr) return;
  record->released = true;
  record->wake.notify_all();
}

APIRET createThread(Kind kind, std::unique_ptr<StartInfo> info, ULONG flags, ULONG stackSize,
                    TID& tid) {
  const char* op = kind == Kind::dos ? "DosCreateThread" : "_beginthread";
  enterCall(op);
  // Used up even if the creation fails, so that the role can't stick to a later thread. The clear
  // is needed because a moved-from string has no specified content.
  std::string role = std::move(nextRole);
  nextRole.clear();
  // Read now, because `info` may be gone once startThread returns.
  const void* routine = info->dosStart != nullptr
                            ? reinterpret_cast<const void*>(info->dosStart)
                            : reinterpret_cast<const void*>(info->runtimeStart);
  APIRET result = NO_ERROR;
  tid = 0;
  // A suspended thread could never run: there is no call that resumes it.
  if (routine == nullptr || (flags & ~STACK_COMMITTED) != 0) {
    result = ERROR_INVALID_PARAMETER;
  } else {
    info->commitStack = (flags & STACK_COMMITTED) != 0;
    result =
        startThread(info, stackSize, routine, role.empty() ? std::string("thread") : role, tid);
  }
  {
    // Both entry points journal under this name; `kind` tells them apart. The block closes the
    // line before the thread is released, so its creation is journalled ahead of anything its
    // routine does.
    journal::Line line("DosCreateThread");
    line.field("kind", kind == Kind::dos ? "dos" : "runtime")
        .field("stack", stackSize)
        .field("flags", flags)
        .field("target", tid)
        .field("result", result);
    if (!role.empty()) line.field("role", role);
  }
  if (result == NO_ERROR) releaseThread(tid);
  return result;
}

}  // namespace
}  // namespace dv::sched

using dv::sched::Kind;
using dv::sched::StartInfo;

DV_EXTERN_C APIRET DosCreateThread(PTID tid, PFNTHREAD start, ULONG param, ULONG flags,
                                   ULONG stackSize) {
  auto info = std::make_unique<StartInfo>();
  info->dosStart = start;
  info->param = param;
  TID created = 0;
  // Refused here, as there is nowhere to store the id; createThread would otherwise have made the
  // enterCall.
  if (tid == nullptr) {
    dv::sched::enterCall("DosCreateThread");
    return ERROR_INVALID_PARAMETER;
  }
  const APIRET result =
      dv::sched::createThread(Kind::dos, std::move(info), flags, stackSize, created);
  *tid = created;
  return result;
}

// The second parameter is ignored, and the stack is never committed ahead, since the flags passed
// are 0. The caller learns only that creation failed (-1), not why.
DV_EXTERN_C int _beginthread(void (*start)(void*), void*, unsigned stackSize, void* arg) {
  auto info = std::make_unique<StartInfo>();
  info->runtimeStart = start;
  info->arg = arg;
  TID created = 0;
  const APIRET result =
      dv::sched::createThread(Kind::runtime, std::move(info), 0, stackSize, created);
  return result == NO_ERROR ? static_cast<int>(created) : -1;
}

DV_EXTERN_C void _endthread(void) {
  const dv::sched::ThreadRecord* me = dv::sched::self();
  // Only threads begun in threadMain have an EndOfThread on their stack to report the end. For
  // others the call returns to its caller.
  if (me == nullptr || !me->platformStarted) {
    dv::messages::report("_endthread on a thread the platform did not start; ignored");
    return;
  }
  dv::sched::enterCall("_endthread");
  // Unwinds the stack up to threadMain, which runs EndOfThread and frees the StartInfo.
  pthread_exit(nullptr);
}

// Names the next thread the calling thread creates; null takes back a role not yet used.
DV_EXTERN_C void DvSetNextThreadRole(const char* role) {
  dv::sched::nextRole = role != nullptr ? role : "";
}
