/*
 * Loads a module once, then starts it, lets it run for a random time and times its stop, over and
 * over. Latencies are appended to the caller's list, and those gathered before a failed start
 * remain there.
 */
#include "stop_latency.h"

#include <chrono>
#include <random>
#include <thread>

namespace bench {

bool measureStopLatency(const TimingPlatform& platform, const ModuleChoice& choice,
                        const StopCycles& cycles, std::vector<double>& latencies,
                        std::string& error) {
  std::string settingsHex;
  auto module = loadTimedModule(platform, choice, settingsHex, error);
  if (!module) return false;
  // A fixed seed: reruns hold for the same times.
  std::mt19937 generator(12345);
  // Needs holdMinMs <= holdMaxMs.
  std::uniform_real_distribution<double> hold(cycles.holdMinMs, cycles.holdMaxMs);
  using clock = std::chrono::steady_clock;
  for (int cycle = 0; cycle < cycles.cycles; ++cycle) {
    if (module->start(cycles.pacing ? 1 : 0) == 0) {
      module->stop();
      error = choice.module + " could not start (cycle " + std::to_string(cycle) + ")";
      return false;
    }
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(hold(generator)));
    const auto before = clock::now();
    module->stop();
    const auto after = clock::now();
    latencies.push_back(std::chrono::duration<double, std::milli>(after - before).count());
    // Called after the second clock reading, so the hook's own work never counts as latency.
    if (cycles.afterCycle) cycles.afterCycle(cycle + 1);
  }
  return true;
}

}  // namespace bench
