#include "sleep_cost.h"

#include <time.h>

#include <chrono>

#include "dormivue/dos.h"

namespace bench {
namespace {

double threadCpuMicros() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

}  // namespace

SleepCost measureSleepCost(uint32_t milliseconds, double seconds) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  const auto end = start + std::chrono::duration<double>(seconds);
  const double cpuStart = threadCpuMicros();
  SleepCost cost;
  while (Clock::now() < end) {
    DosSleep(milliseconds);
    ++cost.sleeps;
  }
  const double wallMicros = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
  const double cpuMicros = threadCpuMicros() - cpuStart;
  if (cost.sleeps == 0) return cost;
  cost.meanMillis = wallMicros / 1e3 / static_cast<double>(cost.sleeps);
  cost.cpuMicros = cpuMicros / static_cast<double>(cost.sleeps);
  cost.percentOfCore = 100.0 * cpuMicros / wallMicros;
  return cost;
}

}  // namespace bench
