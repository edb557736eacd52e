// dormivue record: runs a module on the off-screen desktop and records what it draws.
// In virtual time the host thread wakes at exact frame deadlines and copies the
// screen while it holds the run token, so that a rerun gives the same bytes.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "commands/commands.h"
#include "desktop/picture_file.h"
#include "dormivue/inspect.h"
#include "output_file.h"
#include "platform_session.h"
#include "recorder/frame_timing.h"
#include "recorder/gif_writer.h"
#include "recorder/light_column.h"
#include "recorder/palette.h"
#include "recorder/png_writer.h"
#include "recorder/progress_line.h"
#include "recorder/screen_capture.h"
#include "saver_module.h"
#include "signals.h"
#include "test_faults.h"

namespace host {
namespace {

enum class PictureKind { none, gif, png };

struct Outputs {
  PictureKind kind = PictureKind::none;
  OutputFile picture;
  OutputFile journal;
};

// Puts the keyboard lights back on every way out, after the module has stopped.
struct LightsGuard {
  ~LightsGuard() { dv::setKeyboardBackend(nullptr); }
};

// Closes the journal on every way out, before its file is renamed or removed.
struct JournalGuard {
  ~JournalGuard() {
    if (dv::journalOpen()) dv::closeJournal();
  }
  bool close(const Options& options, std::string& error) {
    if (!dv::journalOpen() || dv::closeJournal(&error)) return true;
    error = "cannot write the journal " + options.trace + ": " + error;
    return false;
  }
};

std::optional<PictureKind> pictureKindOf(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension == ".gif") return PictureKind::gif;
  if (extension == ".png") return PictureKind::png;
  return std::nullopt;
}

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

uint32_t realClockMillis() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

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
  if (!readPicture(options.desktop, picture, error)) return false;
  dv::setDesktopPicture(picture, std::filesystem::path(options.desktop).filename().string());
  return true;
}

std::string settingsHexOf(const std::string& profileApp, const std::string& title) {
  std::vector<dv::ProfileEntry> entries;
  std::string error;
  if (!dv::listProfile(profileApp, entries, error)) return "";
  for (const dv::ProfileEntry& entry : entries) {
    if (entry.key != title) continue;
    std::string hex;
    char pair[3];
    for (const uint8_t byte : entry.data) {
      std::snprintf(pair, sizeof pair, "%02x", byte);
      hex += pair;
    }
    return hex;
  }
  return "";
}

bool openJournal(const Options& options, const Outputs& outputs, const std::string& title,
                 std::string& error) {
  if (options.trace.empty()) return true;
  dv::JournalHeader header;
  header.module = options.module;
  header.settingsHex = settingsHexOf(options.profileApp, title);
  header.pacing = options.pacing;
  if (dv::openJournal(outputs.journal.writePath(), header, error)) return true;
  error = "cannot write the journal " + options.trace + ": " + error;
  return false;
}

// Sleeps on the platform clock until `deadline` (microseconds since the clock started).
void sleepUntil(uint64_t deadline) {
  const uint64_t now = dv::elapsedMicros();
  if (deadline > now) DosSleep(static_cast<ULONG>((deadline - now + 999) / 1000));
}

// A module that sets the keyboard lights before the second frame (ledwink does so as
// it starts) is recorded with the lights beside the screen, so that a person can
// watch them; the others keep the screen alone. The choice waits for that frame, so
// the first frame is held until then.
class Recording {
 public:
  Recording(const Options& options, Outputs& outputs) : options_(options), outputs_(outputs) {}

  // Before the module starts: the palette comes from the desktop as the screen shows
  // it, with the light column's colours in case it is shown.
  bool begin(std::string&) {
    if (outputs_.kind != PictureKind::gif) return true;
    dv::Picture desktop;
    dv::copyScreen(desktop);
    mapper_.emplace(buildPalette(desktop.rgb, lightColumnColours()));
    capture_.emplace(&*mapper_);
    return true;
  }

  // Frames 0 .. N·fps−1, each at t0 + k/fps; returns the number of frames taken.
  uint64_t takeFrames(uint64_t t0, std::string& error) {
    const uint64_t total = uint64_t{options_.seconds} * options_.fps;
    ProgressLine progress("dormivue: recording " + options_.module);
    uint64_t frame = 0;
    // Frame 0 is taken even after a stop signal, so that the file always shows a picture.
    for (; frame < total && (frame == 0 || !stopSignalReceived()); ++frame) {
      sleepUntil(t0 + frameDeadlineMicros(frame, options_.fps));
      if (!addFrame(frame, error)) return frame;
      progress.update(static_cast<double>(frame) / options_.fps, options_.seconds);
    }
    return frame;
  }

  // After the last frame, before SAVER_STOP: the picture as it stands at the end.
  void takeLastPicture() {
    chooseLayout();
    if (outputs_.kind != PictureKind::png) return;
    last_.emplace(nullptr);
    last_->captureWhole();
    if (withLights_) lastLights_ = dv::currentLights();
  }

  // Writes the rest of the picture; the caller commits the file.
  bool finish(uint64_t frames, std::string& error) {
    switch (outputs_.kind) {
      case PictureKind::none:
        return true;
      case PictureKind::gif:
        return writeHeldFrame(error) && gif_.finish(frameStartCentis(frames, options_.fps), error);
      case PictureKind::png: {
        const int descriptor = outputs_.picture.descriptor();
        outputs_.picture.releaseDescriptor();
        const dv::Picture picture =
            withLights_ ? besideLightColumn(last_->picture(), lastLights_) : last_->picture();
        return writePng(descriptor, picture, error);
      }
    }
    return false;
  }

  bool withLights() const { return withLights_; }

 private:
  void chooseLayout() {
    if (layoutChosen_) return;
    layoutChosen_ = true;
    withLights_ = !dv::keyboardTimeline().empty();
  }

  bool addFrame(uint64_t frame, std::string& error) {
    if (frame == 1) chooseLayout();
    if (outputs_.kind != PictureKind::gif) return true;
    if (frame == 0) {
      capture_->captureWhole();
      heldLights_ = dv::currentLights();
      return true;
    }
    if (!writeHeldFrame(error)) return false;
    PelBox changed = capture_->captureChanges();
    if (!framed_) {
      return gif_.addFrame(capture_->indexed(), changed, frameStartCentis(frame, options_.fps),
                           error);
    }
    framed_->copyScreen(capture_->indexed(), changed);
    changed = unite(changed, framed_->showLights(dv::currentLights()));
    return gif_.addFrame(framed_->indexed(), changed, frameStartCentis(frame, options_.fps), error);
  }

  // Opens the GIF in the chosen layout and writes the first frame held so far.
  bool writeHeldFrame(std::string& error) {
    if (gifOpen_) return true;
    gifOpen_ = true;
    const int32_t width = options_.size.width, height = options_.size.height;
    if (withLights_) framed_.emplace(width, height, *mapper_);
    const int32_t gifWidth = framed_ ? framed_->width() : width;
    const int32_t gifHeight = framed_ ? framed_->height() : height;
    if (!gif_.open(outputs_.picture.descriptor(), gifWidth, gifHeight, mapper_->palette(),
                   transparentIndex, error)) {
      return false;
    }
    outputs_.picture.releaseDescriptor();
    if (!heldLights_) return true;
    const PelBox screen{0, 0, width, height};
    if (!framed_) return gif_.addFrame(capture_->indexed(), screen, 0, error);
    framed_->copyScreen(capture_->indexed(), screen);
    framed_->showLights(*heldLights_);
    return gif_.addFrame(framed_->indexed(), {0, 0, gifWidth, gifHeight}, 0, error);
  }

  const Options& options_;
  Outputs& outputs_;
  std::optional<ColourMapper> mapper_;
  std::optional<ScreenCapture> capture_;
  std::optional<ScreenCapture> last_;
  std::optional<FramedScreen> framed_;
  GifWriter gif_;
  bool layoutChosen_ = false;
  bool withLights_ = false;
  bool gifOpen_ = false;
  std::optional<dv::LightState> heldLights_;  // set while the first frame waits
  dv::LightState lastLights_;
};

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
  const auto commit = [&error](OutputFile& file, std::string& where) {
    if (!stopSignalReceived()) {
      where = file.path();
      return file.commit(error);
    }
    return file.commitIncomplete(where, error);
  };
  return (options.output.empty() || commit(outputs.picture, written.picture)) &&
         (options.trace.empty() || commit(outputs.journal, written.journal));
}

void reportIncomplete(const std::string& asked, const std::string& where) {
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
    std::printf("virtual clock started at %u ms: --start-time %u repeats this run\n", startTime,
                startTime);
  }
}

}  // namespace

int recordModule(const Options& options) {
  std::string error;
  Outputs outputs;
  if (!prepareOutputs(options, outputs, error)) return reportFailure(error);
  const uint32_t startTime = options.startTime.value_or(realClockMillis());
  if (!setUpClock(options, startTime, error) || !setUpScreen(options, error)) {
    return reportFailure(error);
  }
  selectLights(options.leds);
  LightsGuard lights;
  JournalGuard journal;
  PlatformSession session;
  if (!session.open(error)) return reportFailure(error);
  auto module = SaverModule::load(options.module, session.anchorBlock(), options.profileApp, error);
  if (!module) return reportFailure(error);
  const std::string title = module->queryName();
  // Restart the clock, so that what happened before (a first run writing the
  // module's default settings, say) does not shift the timeline.
  if (options.clock == ClockChoice::virtualTime && !setUpClock(options, startTime, error)) {
    return reportFailure(error);
  }
  Recording recording(options, outputs);
  if (!openJournal(options, outputs, title, error) || !recording.begin(error)) {
    return reportFailure(error);
  }
  if (module->start(options.pacing ? 1 : 0) == 0) {
    return reportFailure("module " + options.module + " (\"" + title +
                         "\") could not start: SAVER_START returned 0");
  }
  const uint64_t t0 = dv::elapsedMicros();
  raiseStopSignalIfTestAsks();
  error.clear();
  const uint64_t frames = recording.takeFrames(t0, error);
  if (!error.empty()) return reportFailure(error);
  if (!stopSignalReceived()) sleepUntil(t0 + uint64_t{options.seconds} * 1'000'000);
  recording.takeLastPicture();
  throwIfTestAsks();
  module->stop();
  module.reset();
  if (!journal.close(options, error) || !recording.finish(frames, error)) {
    return reportFailure(error);
  }
  Written written;
  if (!commitOutputs(options, outputs, written, error)) return reportFailure(error);
  reportResult(options, written, startTime, frames, recording.withLights());
  return stopSignalReceived() ? signalExitCodeBase + stopSignalNumber() : 0;
}

}  // namespace host
