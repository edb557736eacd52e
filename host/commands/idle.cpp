/*
 * Runs the session's screen saver: it takes a per-session lock, settles the times, finds a source
 * that reports idleness and hands everything to the idle loop. The saver itself is a separate
 * process, this same program started with the run command. The lock comes first, so a second
 * instance stops before it probes the desktop. The loop gets its messages, light restoring and
 * stop check as callbacks, and borrows the source and the output power from idleCommand, which
 * keeps them alive until the loop returns.
 */
#include "commands/idle.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "command_line.h"
#include "commands/commands.h"
#include "idle/idle_loop.h"
#include "idle/idle_probe.h"
#include "idle/session_lock.h"
#include "idle_settings.h"
#include "leds/lights_choice.h"
#include "leds/lights_files.h"
#include "signals.h"
#include "test_faults.h"

namespace host {
namespace {

using idle::Millis;

void say(const std::string& line) {
  std::fprintf(stderr, "dormivue: %s\n", line.c_str());
}

// Whole minutes are written as minutes, anything else as seconds: 600000 ms gives "10 minutes",
// 90000 ms gives "90 s". Fractions of a second are cut off.
std::string minutes(Millis time) {
  const long long seconds = time.count() / 1000;
  if (seconds % 60 != 0) return std::to_string(seconds) + " s";
  const long long count = seconds / 60;
  return std::to_string(count) + (count == 1 ? " minute" : " minutes");
}

// Tests give their times in seconds; nobody else can (DORMIVUE_TEST=1 only).
std::optional<Millis> testSeconds(const char* name) {
  const char* test = std::getenv("DORMIVUE_TEST");
  const char* value = std::getenv(name);
  if (test == nullptr || std::strcmp(test, "1") != 0 || value == nullptr) return std::nullopt;
  char* end = nullptr;
  const unsigned long seconds = std::strtoul(value, &end, 10);
  // The whole text must be a number: "30" passes, while "30s" and an empty value are ignored and
  // leave the time as it was.
  if (end == value || *end != '\0') return std::nullopt;
  return Millis(seconds * 1000);
}

struct IdleTimes {
  Millis timeout;
  Millis offAfter;
};

// A command-line option wins over the stored setting, and that over the defaults of IdleSettings.
// The test variables, when accepted, override all of these.
IdleTimes chooseTimes(const Options& options) {
  std::string problem;
  const IdleSettings stored =
      readIdleSettings(options.profileApp, problem).value_or(IdleSettings{});
  // A problem text that already ends in "apply" says what applies, so the addition is left out
  // there.
  if (!problem.empty()) say(problem + (problem.ends_with("apply") ? "" : "; the defaults apply"));
  IdleTimes times{
      std::chrono::minutes(options.idle.timeoutMinutes.value_or(stored.timeoutMinutes)),
      std::chrono::minutes(options.idle.offAfterMinutes.value_or(stored.offAfterMinutes))};
  if (const auto seconds = testSeconds("DORMIVUE_IDLE_TIMEOUT_SECONDS")) times.timeout = *seconds;
  if (const auto seconds = testSeconds("DORMIVUE_IDLE_OFF_AFTER_SECONDS"))
    times.offAfter = *seconds;
  return times;
}

// The profile application is passed on, so the saver reads the same records as this process.
// Without a module name the argument is omitted, which leaves the choice to the run command.
std::vector<std::string> saverCommand(const Options& options) {
  std::error_code error;
  std::string self = std::filesystem::read_symlink("/proc/self/exe", error).string();
  // If the link cannot be read, its own path is used as the program to start.
  if (error) self = "/proc/self/exe";
  std::vector<std::string> argv{self, "run", "--profile-app", options.profileApp};
  if (!options.module.empty()) argv.push_back(options.module);
  return argv;
}

// The lights that a killed or crashed saver left changed; quiet when none were.
void restoreLights() {
  std::string error;
  const auto folder = leds::lightsFolder(error);
  // Without this check a message would be printed even when no state files exist.
  if (!folder || leds::keyboardsWithStateFiles(*folder).empty()) return;
  std::string message;
  leds::restoreSavedLights(message);
  say(message);
}

// The lock lies where the lights' files do: never under a name in a shared folder that
// another user could lay first.
bool takeLock(idle::SessionLock& lock) {
  std::string error;
  const auto folder = leds::lightsFolder(error);
  if (!folder) {
    say("idle's session lock: " + error);
    return false;
  }
  const std::string path = idle::idleLockPath(*folder);
  pid_t holder = 0;
  switch (lock.take(path, holder, error)) {
    case idle::SessionLock::Result::taken:
      return true;
    case idle::SessionLock::Result::heldElsewhere:
      // A holder of 0 means the lock is held but no process number is known yet, hence
      // "(starting)".
      say("idle already runs in this session: process " +
          (holder != 0 ? std::to_string(holder) : std::string("(starting)")) + " holds " + path);
      return false;
    case idle::SessionLock::Result::failed:
      say(error);
      return false;
  }
  return false;
}

}  // namespace

void addIdleCommand(CLI::App& app, Options& options) {
  CLI::App* idle = app.add_subcommand(
      "idle", "the session's screen saver: start a module when the desktop is idle");
  idle->add_option("--profile-app", options.profileApp,
                   "application name of the settings records in the user profile")
      ->capture_default_str();
  idle->add_option("--module", options.module,
                   "module name or file to show; none: a random enabled module each time");
  // The text is turned into a decimal number before the range is checked, so "010" counts as 10.
  // The range starts at 1 here, while --off-after also takes 0 for never.
  idle->add_option("--timeout", options.idle.timeoutMinutes,
                   "minutes without input before the saver starts (default: the stored "
                   "setting, else 10; nothing is stored)")
      ->transform(decimalNumber())
      ->check(CLI::Range(1u, idleTimeoutMinutesMax));
  idle->add_option("--off-after", options.idle.offAfterMinutes,
                   "minutes of saver before the outputs are powered down (default: the "
                   "stored setting; 0: never)")
      ->transform(decimalNumber())
      ->check(CLI::Range(0u, offAfterMinutesMax));
  idle->callback([&options] { options.command = Command::idle; });
}

int idleCommand(const Options& options) {
  // A local of this function, so the lock object lives as long as the loop runs.
  idle::SessionLock lock;
  if (!takeLock(lock)) return exitFailure;
  const IdleTimes times = chooseTimes(options);
  idle::ProbeResult probe = idle::probeIdleSource(times.timeout);
  if (!probe.source) {
    say(probe.why);
    return probe.exitCode;
  }
  idle::MachineTimes machineTimes;
  machineTimes.offAfter = times.offAfter;
  std::unique_ptr<idle::OutputPower> power;
  std::string powerLine;
  if (times.offAfter.count() > 0) {
    power = probe.source->outputPower(say, powerLine);
    // Without control over the outputs the loop is told 0, never, and the line below leaves out
    // the power-down time.
    if (!power) machineTimes.offAfter = Millis{0};
  }
  std::string line = "idle: watching " + probe.source->name() + "; the saver starts after " +
                     minutes(times.timeout) + " without input";
  if (power) line += ", the outputs go off " + minutes(times.offAfter) + " later";
  say(line);
  if (!powerLine.empty()) say(powerLine);

  idle::LoopSetup setup;
  // Borrowed pointers: probe and power stay owned here and must outlive runIdleLoop. The power
  // pointer may be null.
  setup.source = probe.source.get();
  setup.power = power.get();
  setup.saverCommand = saverCommand(options);
  setup.times = machineTimes;
  setup.say = say;
  setup.restoreLights = restoreLights;
  setup.stopRequested = stopSignalReceived;
  return idle::runIdleLoop(setup);
}

}  // namespace host
