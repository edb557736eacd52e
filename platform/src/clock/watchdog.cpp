// A real-time watchdog for virtual runs: a holder that makes no platform call for
// long would stall every other thread for ever, so the run is ended with its name.
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "clock/scheduler_state.h"
#include "internal/environment_number.h"
#include "internal/messages.h"

namespace dv::sched {
namespace {

// DORMIVUE_WATCHDOG_SECONDS overrides it (tests of the watchdog itself).
std::chrono::seconds stallLimit() {
  const long seconds = environmentNumber("DORMIVUE_WATCHDOG_SECONDS", 86400, 10);
  return std::chrono::seconds(seconds > 0 ? seconds : 10);
}

// Only a holder that keeps other live threads from running counts as stalled.
bool stalledHolderLocked(std::string& name, std::string& lastCall, TID& tid) {
  auto& s = state();
  if (!s.virtualMode || s.holder == 0) return false;
  bool othersLive = false;
  for (const auto& [id, record] : s.threads) {
    if (id != s.holder && record->state != RunState::ended) othersLive = true;
  }
  const ThreadRecord* holder = findLocked(s.holder);
  if (!othersLive || holder == nullptr) return false;
  tid = holder->tid;
  name = holder->name;
  lastCall = holder->lastCall;
  return true;
}

[[noreturn]] void watch() {
  const auto limit = stallLimit();
  auto& s = state();
  uint64_t lastCount = ~uint64_t{0};
  auto lastChange = std::chrono::steady_clock::now();
  for (;;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto now = std::chrono::steady_clock::now();
    const uint64_t count = s.callCount.load();
    if (count != lastCount) {
      lastCount = count;
      lastChange = now;
      continue;
    }
    if (now - lastChange < limit) continue;
    std::string name;
    std::string lastCall;
    TID tid = 0;
    {
      std::lock_guard guard(s.lock);
      if (!stalledHolderLocked(name, lastCall, tid)) {
        lastChange = now;
        continue;
      }
    }
    std::fprintf(stderr,
                 "dormivue: virtual clock watchdog: thread %u (%s) has made no platform call for "
                 "%lld s; its last call was %s\n",
                 tid, name.c_str(), static_cast<long long>(limit.count()), lastCall.c_str());
    std::fflush(stderr);
    std::abort();
  }
}

}  // namespace

void startWatchdog() {
  static std::once_flag once;
  std::call_once(once, [] {
    try {
      std::thread(watch).detach();
    } catch (const std::system_error& e) {
      messages::report("the virtual clock's watchdog cannot start (" + e.code().message() +
                       "): a module that stops making platform calls will hold the run up");
    }
  });
}

}  // namespace dv::sched
