// saver_timing: real-time figures of a loaded module.
//   saver_timing rate MODULE [--speed N] [--seconds S] [--size WxH]
//     frames per second without pacing, counted by the platform's sleep observer
//   saver_timing sleeps [--ms N] [--seconds S] [--kernel]
//     what a thread that only calls DosSleep(N) costs: its length and processor time;
//     with --kernel the same for nanosleep alone
//   saver_timing stop MODULE [--cycles N] [--pacing] [--hold MIN,MAX] [--speed N] [--pattern N]
//     SAVER_STOP's latency over N start/stop cycles; with --soak also the open
//     descriptors, threads and resident memory after cycle 1,000 (or N/10) and the last
// Each prints one line of key=value pairs. DORMIVUE_MODULE_PATH is searched first.
#include <CLI/CLI.hpp>
#include <algorithm>

#include <cstdio>
#include <optional>
#include <vector>

#include "frame_rate.h"
#include "process_figures.h"
#include "sample_summary.h"
#include "sleep_cost.h"
#include "stop_latency.h"
#include "timed_module.h"

namespace {

// One set of arguments for the three subcommands: rate and sleeps share seconds, rate and stop
// share choice and size. That works because exactly one subcommand runs.
struct Arguments {
  bench::ModuleChoice choice;
  std::string size = "1920x1080";
  double seconds = 10;
  bench::StopCycles cycles;
  // Empty unless --hold is given; main then copies its two values into cycles.
  std::vector<double> hold;
  bool soak = false;
  uint32_t sleepMs = 1;
  bool kernelSleeps = false;
};

// Leaves the choice untouched unless the whole text is valid.
bool parseSize(const std::string& text, bench::ModuleChoice& choice) {
  int width = 0;
  int height = 0;
  char tail = 0;
  // The extra %c catches trailing text: "1920x1080" converts 2 fields and passes, "1920x1080p"
  // converts 3 and fails, "1920x" converts 1 and fails.
  if (std::sscanf(text.c_str(), "%dx%d%c", &width, &height, &tail) != 2) return false;
  if (width < 1 || height < 1 || width > 16384 || height > 16384) return false;
  choice.width = width;
  choice.height = height;
  return true;
}

void addModuleOptions(CLI::App& command, Arguments& args) {
  command.add_option("module", args.choice.module, "module name or file")->required();
  command.add_option("--size", args.size, "screen size WxH")->capture_default_str();
  // An optional field stays empty when its option is absent, and the module's own stored value is
  // then kept.
  command.add_option("--speed", args.choice.speed, "speed word of the record (0..4)")
      ->check(CLI::Range(0, 4));
  command.add_option("--pattern", args.choice.pattern, "ledwink's pattern word (0..4)")
      ->check(CLI::Range(0, 4));
}

int reportRate(const bench::TimingPlatform& platform, const Arguments& args) {
  bench::FrameRate rate;
  std::string error;
  if (!bench::measureFrameRate(platform, args.choice, args.seconds, rate, error)) {
    std::fprintf(stderr, "saver_timing: %s\n", error.c_str());
    return 1;
  }
  // speed=-1 means that no --speed was given; the ideal rate is then worked out as for speed 4.
  std::printf(
      "rate module=%s speed=%d size=%dx%d seconds=%.3f frames=%llu fps=%.1f ideal=%.1f "
      "sleep_ms=%.4f other_ms=%.4f record=%s\n",
      args.choice.module.c_str(), args.choice.speed.value_or(-1), args.choice.width,
      args.choice.height, rate.seconds, static_cast<unsigned long long>(rate.frames), rate.fps,
      rate.idealFps, rate.meanSleepMs, rate.meanOtherMs, rate.settingsHex.c_str());
  return 0;
}

int reportSleeps(const Arguments& args) {
  const bench::SleepCost cost = bench::measureSleepCost(
      args.sleepMs, args.seconds,
      args.kernelSleeps ? bench::Sleeper::kernel : bench::Sleeper::platform);
  std::printf(
      "sleeps sleeper=%s ms=%u count=%llu lasts_ms=%.4f cpu_us=%.1f core_pct=%.2f "
      "over_us_p10=%.1f over_us_p50=%.1f over_us_p90=%.1f\n",
      args.kernelSleeps ? "nanosleep" : "DosSleep", args.sleepMs,
      static_cast<unsigned long long>(cost.sleeps), cost.meanMillis, cost.cpuMicros,
      cost.percentOfCore, cost.overMicrosP10, cost.overMicrosP50, cost.overMicrosP90);
  return 0;
}

// The process after the cycles have settled and after the last one; a leak shows as
// growth between the two.
struct SoakFigures {
  ProcessFigures settled;
  ProcessFigures last;
};

// Memory is printed in MiB: 52,428,800 bytes show as 50.0.
void printSoak(const Arguments& args, int settledCycle, const SoakFigures& f) {
  std::printf(
      "soak module=%s pacing=%d cycles=%d..%d descriptors=%ld..%ld threads=%ld..%ld "
      "rss_mib=%.1f..%.1f\n",
      args.choice.module.c_str(), args.cycles.pacing ? 1 : 0, settledCycle, args.cycles.cycles,
      f.settled.descriptors, f.last.descriptors, f.settled.threads, f.last.threads,
      double(f.settled.residentBytes) / (1 << 20), double(f.last.residentBytes) / (1 << 20));
}

int reportStop(const bench::TimingPlatform& platform, const Arguments& args) {
  std::vector<double> latencies;
  std::string error;
  // A copy, because args is const and the soak hook has to be added.
  bench::StopCycles cycles = args.cycles;
  // A tenth of the run, held between 1 and 1000: 200 cycles settle at 20, 5 at 1, and 100,000 at
  // 1000.
  const int settledCycle = std::min(1000, std::max(1, cycles.cycles / 10));
  SoakFigures soak;
  if (args.soak) {
    // Captures soak by reference, which holds because the hook is only called inside
    // measureStopLatency, while soak is still alive. The last cycle's number is copied.
    cycles.afterCycle = [&soak, settledCycle, last = cycles.cycles](int cycle) {
      if (cycle == settledCycle) soak.settled = processFigures();
      // A separate test, not an else: with --cycles 1 the settled and the last cycle are the same,
      // and both figures must be filled.
      if (cycle == last) soak.last = processFigures();
    };
  }
  if (!bench::measureStopLatency(platform, args.choice, cycles, latencies, error)) {
    std::fprintf(stderr, "saver_timing: %s\n", error.c_str());
    return 1;
  }
  // Reached only after a full run, so both figures have been taken. This line comes in addition to
  // the stop line below.
  if (args.soak) printSoak(args, settledCycle, soak);
  const bench::Summary s = bench::summarize(latencies);
  std::printf(
      "stop module=%s pacing=%d cycles=%zu hold_ms=%.0f-%.0f median_ms=%.3f p90_ms=%.3f "
      "worst_ms=%.3f mean_ms=%.3f\n",
      args.choice.module.c_str(), args.cycles.pacing ? 1 : 0, latencies.size(),
      args.cycles.holdMinMs, args.cycles.holdMaxMs, s.median, s.p90, s.worst, s.mean);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Real-time figures of a saver module"};
  // Exactly one subcommand must be given; the dispatch at the end of main relies on it.
  app.require_subcommand(1);
  // The options below write straight into this object, so it must live until parsing is done.
  Arguments args;
  CLI::App* rate = app.add_subcommand("rate", "frames per second without pacing");
  addModuleOptions(*rate, args);
  rate->add_option("--seconds", args.seconds, "how long to run")
      ->check(CLI::Range(0.1, 3600.0))
      ->capture_default_str();
  CLI::App* stop = app.add_subcommand("stop", "SAVER_STOP latency over start/stop cycles");
  addModuleOptions(*stop, args);
  stop->add_option("--cycles", args.cycles.cycles, "start/stop cycles")
      ->check(CLI::Range(1, 100000))
      ->capture_default_str();
  stop->add_flag("--pacing", args.cycles.pacing, "start with pacing");
  stop->add_flag("--soak", args.soak, "also print descriptors, threads and memory");
  // One argument split at the comma: --hold 10,60 gives the values 10 and 60. Their order is
  // checked after parsing.
  stop->add_option("--hold", args.hold, "MIN,MAX ms each start runs before its stop")
      ->delimiter(',')
      ->expected(2)
      ->check(CLI::Range(0.0, 60000.0));
  CLI::App* sleeps = app.add_subcommand("sleeps", "what a thread that only sleeps costs");
  sleeps->add_option("--ms", args.sleepMs, "length of each DosSleep")
      ->check(CLI::Range(1, 1000))
      ->capture_default_str();
  sleeps->add_option("--seconds", args.seconds, "how long to run")
      ->check(CLI::Range(0.1, 3600.0))
      ->capture_default_str();
  sleeps->add_flag("--kernel", args.kernelSleeps, "nanosleep alone, without the platform");
  // Returns from main here on a parse error or after --help, so the code below sees only arguments
  // that passed the range checks.
  CLI11_PARSE(app, argc, argv);

  // Runs for sleeps as well, where the default size simply passes. Bad arguments exit with 2, a
  // failed run with 1.
  if (!parseSize(args.size, args.choice)) {
    std::fprintf(stderr, "saver_timing: --size %s: give WxH, each 1..16384\n", args.size.c_str());
    return 2;
  }
  if (args.hold.size() == 2) {
    // Equal values are allowed and give a constant hold; a reversed pair would break the
    // precondition of the uniform distribution that draws the hold times.
    if (args.hold[0] > args.hold[1]) {
      std::fprintf(stderr, "saver_timing: --hold MIN,MAX needs MIN <= MAX\n");
      return 2;
    }
    args.cycles.holdMinMs = args.hold[0];
    args.cycles.holdMaxMs = args.hold[1];
  }
  // Lives until main returns, after the report is done; its destructor then removes the temporary
  // profile folder.
  bench::TimingPlatform platform;
  std::string error;
  if (!platform.open(args.choice.width, args.choice.height, error)) {
    std::fprintf(stderr, "saver_timing: %s\n", error.c_str());
    return 1;
  }
  // The platform is opened before this even for --kernel, which then sleeps without calling it.
  if (sleeps->parsed()) return reportSleeps(args);
  // Neither sleeps nor rate was parsed in the last case, so the subcommand must be stop.
  return rate->parsed() ? reportRate(platform, args) : reportStop(platform, args);
}
