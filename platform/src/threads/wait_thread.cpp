// DosWaitThread: waits for a thread that the platform started, and joins it.
#include <string>

#include "dormivue/dos.h"
#include "internal/journal.h"
#include "threads/thread_registry.h"

namespace dv::sched {
namespace {

struct WaitOutcome {
  APIRET result = NO_ERROR;
  Record ended;  // claimed for joining
  bool decided = false;
};

// From here on waitable() rejects the thread, so no second waiter, reapModuleThreads or
// resetPlatform joins the same handle.
void claimLocked(const Record& record, WaitOutcome& outcome) {
  record->joinClaimed = true;
  outcome.ended = record;
  outcome.result = NO_ERROR;
  outcome.decided = true;
}

// Registered OS threads and threads already joined cannot be waited for.
bool waitable(const ThreadRecord& record, const ThreadRecord* me) {
  return record.platformStarted && !record.joinClaimed && &record != me;
}

// Leaves the outcome undecided when the thread is alive and the caller will wait; waitThread then
// checks again after a thread end. If another waiter claims the thread first, that check yields
// ERROR_INVALID_THREADID.
void settleOneLocked(TID wanted, ULONG option, WaitOutcome& outcome) {
  ThreadRecord* record = findLocked(wanted);
  if (record == nullptr || !waitable(*record, self())) {
    outcome = {ERROR_INVALID_THREADID, nullptr, true};
  } else if (record->state == RunState::ended) {
    // Looked up again because the claim needs the table's shared reference, not the raw pointer.
    claimLocked(state().threads.at(wanted), outcome);
  } else if (option == DCWW_NOWAIT) {
    outcome = {ERROR_THREAD_NOT_TERMINATED, nullptr, true};
  }
}

// The lowest ended identifier first, so that the choice is repeatable.
void settleAnyLocked(ULONG option, WaitOutcome& outcome) {
  // With thread 2 running and thread 3 ended, 3 is claimed. With both running, the call waits or
  // reports ERROR_THREAD_NOT_TERMINATED. With nothing waitable it fails at once, as no end could
  // ever satisfy it.
  bool anyAlive = false;
  for (const auto& [tid, record] : state().threads) {
    if (!waitable(*record, self())) continue;
    if (record->state == RunState::ended) {
      claimLocked(record, outcome);
      return;
    }
    anyAlive = true;
  }
  if (!anyAlive) {
    outcome = {ERROR_INVALID_THREADID, nullptr, true};
  } else if (option == DCWW_NOWAIT) {
    outcome = {ERROR_THREAD_NOT_TERMINATED, nullptr, true};
  }
}

APIRET waitThread(TID& tid, ULONG option) {
  if (option != DCWW_WAIT && option != DCWW_NOWAIT) return ERROR_INVALID_PARAMETER;
  // Copied because tid is also the output, which receives the joined thread's identifier.
  const TID wanted = tid;
  WaitOutcome outcome;
  const std::string what = wanted == 0 ? "DosWaitThread (any thread)"
                                       : "DosWaitThread (thread " + std::to_string(wanted) + ")";
  waitUntil(
      threadEndChannel(),
      [&] {
        if (wanted == 0) {
          settleAnyLocked(option, outcome);
        } else {
          settleOneLocked(wanted, option, outcome);
        }
        return outcome.decided;
      },
      noDeadline, what.c_str());
  if (outcome.ended) {
    // Only the table entry goes; outcome.ended keeps the record and its handle alive for the join,
    // which runs without the lock.
    withLock([&] { state().threads.erase(outcome.ended->tid); });
    pthread_join(outcome.ended->handle, nullptr);
    tid = outcome.ended->tid;
  }
  return outcome.result;
}

const char* optionName(ULONG option) {
  return option == DCWW_WAIT ? "DCWW_WAIT" : option == DCWW_NOWAIT ? "DCWW_NOWAIT" : "invalid";
}

}  // namespace

WaitChannel& threadEndChannel() {
  // Allocated once and never deleted, so threads that end during process exit still find a live
  // channel.
  static auto* channel = new WaitChannel;
  return *channel;
}

}  // namespace dv::sched

DV_EXTERN_C APIRET DosWaitThread(PTID tid, ULONG option) {
  if (option == DCWW_WAIT) {
    dv::sched::enterBlockingCall("DosWaitThread");
  } else {
    dv::sched::enterCall("DosWaitThread");
  }
  const uint64_t entry = dv::sched::nowMicros();
  TID given = tid != nullptr ? *tid : 0;
  const APIRET result =
      tid != nullptr ? dv::sched::waitThread(*tid, option) : ERROR_INVALID_PARAMETER;
  dv::journal::Line line("DosWaitThread");
  // After a successful wait for any thread, *tid already names the one that was joined. A null
  // pointer is journaled as 0.
  line.field("target", tid != nullptr ? *tid : given)
      .field("option", dv::sched::optionName(option))
      .field("result", result);
  // Only the waiting form records the time since entry.
  if (option == DCWW_WAIT) line.since(entry);
  return result;
}
