// What a thread that only sleeps costs on this machine: the floor under every module
// whose drawing thread wakes a thousand times a second, whatever it draws.
#pragma once

#include <cstdint>

namespace bench {

struct SleepCost {
  uint64_t sleeps = 0;
  double meanMillis = 0;     // one DosSleep, entry to return
  double cpuMicros = 0;      // the thread's processor time per sleep
  double percentOfCore = 0;  // that processor time over the wall time
};

// DosSleep(milliseconds) in a loop on the calling thread for about `seconds`.
SleepCost measureSleepCost(uint32_t milliseconds, double seconds);

}  // namespace bench
