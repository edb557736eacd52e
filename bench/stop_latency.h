// How long SAVER_STOP takes to return, over many start/stop cycles in real time.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "timed_module.h"

namespace bench {

struct StopCycles {
  int cycles = 200;
  bool pacing = false;
  // Each start runs for a random time in this range before the stop, so that the
  // stop meets the drawing thread at every point of its frame.
  double holdMinMs = 10;
  double holdMaxMs = 60;
  // Called after each cycle's stop with the cycle's number, from 1.
  std::function<void(int cycle)> afterCycle;
};

// One latency per cycle, in milliseconds, in cycle order.
bool measureStopLatency(const TimingPlatform& platform, const ModuleChoice& choice,
                        const StopCycles& cycles, std::vector<double>& latencies,
                        std::string& error);

}  // namespace bench
