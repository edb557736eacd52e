/*
 * Sleeps in a loop on the calling thread and works out what each sleep cost in wall time,
 * processor time and lateness. The wall clock and the thread's own CPU clock are read before and
 * after the loop, and the differences are divided by the number of sleeps. Each sleep's lateness
 * is kept separately, for the percentiles.
 */
#include "sleep_cost.h"

#include <sys/prctl.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "dormivue/dos.h"

namespace bench {
namespace {

double threadCpuMicros() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

void kernelSleep(uint32_t milliseconds) {
  // Split because tv_nsec must stay below a second: 1500 ms becomes 1 s and 500,000,000 ns.
  const timespec length{static_cast<time_t>(milliseconds / 1000),
                        static_cast<long>(milliseconds % 1000) * 1'000'000};
  nanosleep(&length, nullptr);
}

double percentile(std::vector<double>& values, double fraction) {
  if (values.empty()) return 0;
  // The index is cut down, not rounded: 10 values at 0.9 give 8.1, so index 8. nth_element
  // reorders the caller's list, which does no harm to later calls.
  const auto at = values.begin() + static_cast<std::ptrdiff_t>(fraction * (values.size() - 1));
  std::nth_element(values.begin(), at, values.end());
  return *at;
}

}  // namespace

SleepCost measureSleepCost(uint32_t milliseconds, double seconds, Sleeper sleeper) {
  // Sets the calling thread's timer slack to 1 ns; it stays so after the return.
  if (sleeper == Sleeper::kernel) prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  const auto end = start + std::chrono::duration<double>(seconds);
  const double cpuStart = threadCpuMicros();
  SleepCost cost;
  std::vector<double> overMicros;
  // The end is checked only between sleeps, so the last one may run past it.
  for (auto entry = start; entry < end; entry = Clock::now()) {
    if (sleeper == Sleeper::kernel) {
      kernelSleep(milliseconds);
    } else {
      DosSleep(milliseconds);
    }
    const auto slept = std::chrono::duration<double, std::micro>(Clock::now() - entry).count();
    // A 1 ms sleep that took 1060 microseconds adds 60.
    overMicros.push_back(slept - milliseconds * 1000.0);
    ++cost.sleeps;
  }
  const double wallMicros = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
  const double cpuMicros = threadCpuMicros() - cpuStart;
  // No sleep ran, as when seconds is 0: returns before the divisions.
  if (cost.sleeps == 0) return cost;
  cost.meanMillis = wallMicros / 1e3 / static_cast<double>(cost.sleeps);
  cost.cpuMicros = cpuMicros / static_cast<double>(cost.sleeps);
  cost.percentOfCore = 100.0 * cpuMicros / wallMicros;
  cost.overMicrosP10 = percentile(overMicros, 0.1);
  cost.overMicrosP50 = percentile(overMicros, 0.5);
  cost.overMicrosP90 = percentile(overMicros, 0.9);
  return cost;
}

}  // namespace bench
