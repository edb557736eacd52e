// dormivue record: runs a module on the off-screen desktop and records what it draws.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>

#include "commands/commands.h"
#include "commands/named_module.h"
#include "desktop/picture_file.h"
#include "dormivue/host/clock.h"
#include "dormivue/host/journal.h"
#include "dormivue/host/lights.h"
#include "dormivue/host/screen.h"
#include "output_file.h"
#include "platform_session.h"
#include "recorder/recording.h"
#include "run_journal.h"
#include "saver_module.h"
#include "signals.h"
#include "test_faults.h"

namespace host {
namespace {

// Puts the keyboard lights back on every way out, after the module has stopped.
struct LightsGuard {
  // The guard is declared before the session and the module in recordModule, so it is destroyed
  // after them.
  ~LightsGuard() { dv::setKeyboardBackend(nullptr); }
};

// Closes the journal on every way out, before its file is renamed or removed.
struct JournalGuard {
  ~JournalGuard() {
    // After a successful close() there is no open journal left, and the destructor does nothing.
    if (dv::journalOpen()) dv::closeJournal();
  }
  bool close(const Options& options, std::string& error) {
    // Having no open journal counts as success, so a run without --trace passes through here too.
    if (!dv::journalOpen() || dv::closeJournal(&error)) return true;
    error = "cannot write the journal " + options.trace + ": " + error;
    return false;
  }
};

// Both files are created before the module is loaded, so an unusable name or folder ends the
// command before any recording. The picture's kind follows from the file name alone.
bool prepareOutputs(const Options& options, Outputs& outputs, std::string& error) {
  if (!options.output.empty()) {
    const auto kind = pictureKindOf(options.output);
    if (!kind) {
      error = "-o " + options.output + ": the file name must end in .gif or .png";
      return false;
    }
    outputs.kind = *kind;
    if (!outputs.picture.create(options.output, error)) return false;
  }
  return options.trace.empty() || outputs.journal.create(options.trace, error);
}

// The cast keeps the low 32 bits, so the value wraps to 0 after about 49.7 days of the steady
// clock.
uint32_t realClockMillis() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

// The start time matters only for the virtual clock. recordModule calls this twice with the same
// value, so it must be repeatable.
bool setUpClock(const Options& options, uint32_t startTime, std::string& error) {
  if (options.clock == ClockChoice::real) {
    if (dv::setClockMode(dv::ClockMode::real)) return true;
    error = "cannot switch the platform to the real clock";
    return false;
  }
  if (!dv::setClockMode(dv::ClockMode::virtualTime)) {
    error = "cannot switch the platform to the virtual clock";
    return false;
  }
  dv::setVirtualStartTime(startTime);
  return true;
}

// The size is set first, because the desktop picture is read for the screen's width and height.
bool setUpScreen(const Options& options, std::string& error) {
  if (!dv::setScreenSize(options.size.width, options.size.height)) {
    error = "cannot make a screen of " + std::to_string(options.size.width) + "x" +
            std::to_string(options.size.height) + " pels (not enough memory)";
    return false;
  }
  if (options.desktop.empty()) {
    dv::useBuiltinDesktop();
    return true;
  }
  dv::Picture picture;
  if (!readPicture(options.desktop, dv::screenWidth(), dv::screenHeight(), picture, error))
    return false;
  dv::setDesktopPicture(picture, std::filesystem::path(options.desktop).filename().string());
  return true;
}

bool openJournal(const Options& options, const Outputs& outputs, const std::string& title,
                 std::string& error) {
  if (options.trace.empty()) return true;
  return openJournalFile(outputs.journal,
                         journalHeaderOf(options.module, options.profileApp, title, options.pacing),
                         error);
}

// Silent when all the requested threads started. A shortfall is no error: with none started, the
// recording's own thread does the compressing.
void reportThreadShortfall(const CompressingThreads& threads) {
  if (threads.started == threads.asked) return;
  if (threads.started == 0) {
    std::fprintf(stderr,
                 "dormivue: no compressing thread could start (%s); the recording's own thread "
                 "compresses the frames\n",
                 threads.shortfall.c_str());
    return;
  }
  std::fprintf(stderr,
               "dormivue: only %u of %u compressing threads could start (%s); the recording goes "
               "on with them\n",
               threads.started, threads.asked, threads.shortfall.c_str());
}

const char* signalName(int signal) {
  switch (signal) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "a signal";
  }
}

// Where the picture and the journal went: their own names, or for a recording that a
// signal cut short, the name beside an existing file that they took instead.
struct Written {
  std::string picture;
  std::string journal;
};

bool commitOutputs(const Options& options, Outputs& outputs, Written& written, std::string& error) {
  // Without a stop signal the file takes its own name. After one, commitIncomplete chooses the
  // name and reports it through where, so that an existing file is kept.
  const auto commit = [&error](OutputFile& file, std::string& where) {
    if (!stopSignalReceived()) {
      where = file.path();
      return file.commit(error);
    }
    return file.commitIncomplete(where, error);
  };
  // An output that was not asked for counts as written, and its name in Written stays empty. If
  // the picture fails, the journal is not committed.
  return (options.output.empty() || commit(outputs.picture, written.picture)) &&
         (options.trace.empty() || commit(outputs.journal, written.journal));
}

void reportIncomplete(const std::string& asked, const std::string& where) {
  // An empty name means this output was not requested.
  if (where.empty()) return;
  if (where == asked) {
    std::fprintf(stderr, "dormivue: %s is incomplete\n", where.c_str());
  } else {
    std::fprintf(stderr, "dormivue: the incomplete file is %s; %s was left as it was\n",
                 where.c_str(), asked.c_str());
  }
}

void reportResult(const Options& options, const Written& written, uint32_t startTime,
                  uint64_t frames, bool withLights) {
  // The length comes from the frames taken, not from --seconds: 250 frames at 25 a second are
  // 10.00 s, also when a signal ended the run early.
  const double seconds = static_cast<double>(frames) / options.fps;
  if (stopSignalReceived()) {
    std::fprintf(stderr, "dormivue: stopped by %s after %.2f s\n", signalName(stopSignalNumber()),
                 seconds);
    reportIncomplete(options.output, written.picture);
    reportIncomplete(options.trace, written.journal);
  }
  if (!options.output.empty()) {
    std::printf("%s: %dx%d%s, %.2f s at %u frame%s a second\n", written.picture.c_str(),
                options.size.width, options.size.height,
                withLights ? " and the keyboard lights beside it" : "", seconds, options.fps,
                options.fps == 1 ? "" : "s");
  }
  if (!options.trace.empty()) std::printf("%s: the journal\n", written.journal.c_str());
  if (options.clock == ClockChoice::virtualTime) {
    // Also printed when the start time was taken from the real clock, since that value is
    // otherwise unknown to the user.
    std::printf("virtual clock started at %u ms: --start-time %u repeats this run\n", startTime,
                startTime);
  }
}

}  // namespace

int recordModule(const Options& options) {
  std::string error;
  Outputs outputs;
  if (!prepareOutputs(options, outputs, error)) return reportFailure(error);
  // Chosen once and kept, so that both clock set-ups and the final report use the same number.
  const uint32_t startTime = options.startTime.value_or(realClockMillis());
  if (!setUpClock(options, startTime, error) || !setUpScreen(options, error)) {
    return reportFailure(error);
  }
  selectLights(options.leds);
  LightsGuard lights;
  JournalGuard journal;
  // Locals are destroyed in reverse order: on an early return the module goes first, then the
  // session, the journal guard, the lights guard and last the output files.
  PlatformSession session;
  auto module = openNamedModule(session, options, error);
  if (!module) return reportFailure(error);
  const std::string title = module->queryName();
  // Restart the clock, so that what happened before (a first run writing the
  // module's default settings, say) does not shift the timeline.
  if (options.clock == ClockChoice::virtualTime && !setUpClock(options, startTime, error)) {
    return reportFailure(error);
  }
  Recording recording(options, outputs);
  // Opened only after the module is loaded, as the header needs its title, and after the clock was
  // restarted, but before the module starts.
  if (!openJournal(options, outputs, title, error)) return reportFailure(error);
  recording.begin();
  if (module->start(options.pacing ? 1 : 0) == 0) {
    return reportFailure("module " + options.module + " (\"" + title +
                         "\") could not start: SAVER_START returned 0");
  }
  reportThreadShortfall(recording.startCompressing());
  // The zero point of the recording: the frames and the final wait below are both counted from
  // here.
  const uint64_t t0 = dv::elapsedMicros();
  raiseStopSignalIfTestAsks();
  error.clear();
  const uint64_t frames = recording.takeFrames(t0, error);
  // An empty error is the only sign of success here, which is why it is cleared before the call.
  if (!error.empty()) return reportFailure(error);
  // Waits out the full length after the last frame: 20 seconds end at t0 + 20,000,000
  // microseconds. The 64-bit factor matters, since more than 4294 seconds would overflow 32 bits.
  // After a stop signal there is no wait.
  if (!stopSignalReceived()) sleepUntil(t0 + uint64_t{options.seconds} * 1'000'000);
  // Taken while the module is still running, before stop() can change the screen.
  recording.takeLastPicture();
  throwIfTestAsks();
  module->stop();
  module.reset();
  // The module is stopped and unloaded by now, so it can add nothing more. The journal must be
  // closed before commitOutputs gives its file the final name.
  if (!journal.close(options, error) || !recording.finish(frames, error)) {
    return reportFailure(error);
  }
  Written written;
  if (!commitOutputs(options, outputs, written, error)) return reportFailure(error);
  reportResult(options, written, startTime, frames, recording.withLights());
  // A recording cut short still writes its files, but the status tells: SIGINT, number 2, gives
  // exitSignalBase + 2.
  return stopSignalReceived() ? exitSignalBase + stopSignalNumber() : exitSuccess;
}

}  // namespace host
