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
  // How much longer than asked the sleeps lasted: tenth, fiftieth, ninetieth percentile.
  double overMicrosP10 = 0;
  double overMicrosP50 = 0;
  double overMicrosP90 = 0;
};

enum class Sleeper {
  platform,  // DosSleep, with its head start on the kernel's lateness
  kernel,    // nanosleep alone, at the drawing threads' timer slack: the machine's own floor
};

// Sleeps of `milliseconds` in a loop on the calling thread for about `seconds`.
SleepCost measureSleepCost(uint32_t milliseconds, double seconds, Sleeper sleeper);

}  // namespace bench
