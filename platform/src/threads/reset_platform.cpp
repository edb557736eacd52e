// resetPlatform: every service back to its first state, the caller as thread 1.
#include <vector>

#include "dormivue/host/journal.h"
#include "internal/reset.h"
#include "threads/thread_registry.h"

namespace dv {

bool resetPlatform() {
  std::vector<sched::Record> ended;
  {
    sched::Guard guard;
    if (!sched::onlyCallerLiveLocked()) return false;
    for (const auto& [tid, record] : sched::state().threads) {
      if (record->platformStarted && !record->joinClaimed) {
        record->joinClaimed = true;
        ended.push_back(record);
      }
    }
  }
  for (const auto& record : ended) pthread_join(record->handle, nullptr);
  closeJournal();
  clearFaults();
  gpi::resetAll();
  windows::resetAll();
  keyboard::resetAll();
  msgq::resetAll();
  // Last, so that what the services' resets did costs no time of the new run.
  sched::Guard guard;
  sched::resetThreadsAndClockLocked();
  return true;
}

}  // namespace dv
