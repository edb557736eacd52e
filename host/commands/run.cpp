#include "commands/run.h"

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <random>
#include <utility>

#include "command_line.h"
#include "desktop/picture_file.h"
#include "display/desktop_capture.h"
#include "display/display_target.h"
#include "display/presentation_loop.h"
#include "display/saver_window.h"
#include "display/sdl_video.h"
#include "display/tone_player.h"
#include "display/wayland_window.h"
#include "display/x_connection_watch.h"
#include "dormivue/host/clock.h"
#include "dormivue/host/journal.h"
#include "dormivue/host/lights.h"
#include "dormivue/host/profile.h"
#include "dormivue/host/screen.h"
#include "dormivue/host/sound.h"
#include "exit_codes.h"
#include "lights_option.h"
#include "module_search.h"
#include "output_file.h"
#include "platform_session.h"
#include "run_journal.h"
#include "run_settings.h"
#include "saver_module.h"
#include "signals.h"
#include "test_faults.h"

namespace host {
namespace {

using display::TargetKind;

constexpr std::chrono::milliseconds daemonSignalWait{2000};

void say(const std::string& line) {
  std::fprintf(stderr, "dormivue: %s\n", line.c_str());
}

std::optional<std::string> chooseEnabledModule(HAB anchorBlock, const std::string& profileApp,
                                               std::string& error) {
  std::vector<std::string> enabled;
  for (const ModuleFile& file : findModuleFiles()) {
    std::string ignored;
    auto module = SaverModule::load(file.path, anchorBlock, profileApp, ignored);
    if (!module) continue;
    const auto word = module->queryEnabled();
    if (word && *word != 0) enabled.push_back(file.path);
  }
  if (enabled.empty()) {
    error = "no enabled module to run (see dormivue list)";
    return std::nullopt;
  }
  std::random_device seed;
  std::uniform_int_distribution<size_t> pick(0, enabled.size() - 1);
  return enabled[pick(seed)];
}

bool checkServableSize(int32_t width, int32_t height, std::string& error) {
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  if (!parseScreenSize(size, error)) return false;
  if (!dv::setScreenSize(width, height)) {
    error = "a module cannot serve a " + size + " screen";
    return false;
  }
  return true;
}

std::optional<dv::Picture> captureUnderWindow(const display::DisplayTarget& target,
                                              const display::SaverWindow& window,
                                              std::string& error) {
  if (target.kind == TargetKind::foreignWindow)
    return display::captureWindow(target.windowId, error);
  const display::WindowPlacement p = window.placement();
  return display::captureRootArea({p.x, p.y, p.width, p.height}, error);
}

// What lies under the saver window: the chosen picture, else what the screen showed
// (no window to capture under: on Wayland no program may read the screen).
bool setUpDesktop(const Options& options, const display::DisplayTarget& target,
                  const display::SaverWindow* window, std::string& error) {
  if (!options.desktop.empty()) {
    dv::Picture picture;
    if (!readPicture(options.desktop, dv::screenWidth(), dv::screenHeight(), picture, error)) {
      return false;
    }
    dv::setDesktopPicture(std::move(picture),
                          std::filesystem::path(options.desktop).filename().string());
    return true;
  }
  std::string why;
  auto captured = window == nullptr ? std::nullopt : captureUnderWindow(target, *window, why);
  if (captured) {
    dv::setDesktopPicture(std::move(*captured), "screen");
  } else {
    dv::useBuiltinDesktop();
  }
  return true;
}

// Everything a run takes, given back in reverse order on every way out.
class RunSession {
 public:
  explicit RunSession(const Options& options) : options_(options) {}
  ~RunSession() {
    if (module_) module_->stop();
    dv::setToneSink(nullptr);
    tones_.reset();
    closeJournal();
    module_.reset();
    dv::setKeyboardBackend(nullptr);
    window_.reset();
    wayland_.reset();
    video_.reset();
  }
  RunSession(const RunSession&) = delete;
  RunSession& operator=(const RunSession&) = delete;

  int run();
  // Stops the saver and keeps its journal; false when the journal could not be written.
  bool finish();
  // XScreenSaver destroyed its window under us; its signal is then on the way.
  bool daemonTookTheWindow() const {
    return target_ && target_->daemonWindow && display::xLoss() == display::XLoss::windowGone;
  }
  // What to say when the daemon's signal does not come after all: the window it named
  // was never there for us.
  const std::string& unsaidError() const { return unsaidError_; }

 private:
  bool prepare(std::string& error);
  bool openWindow(const display::DisplayTarget& target, SessionKind session, std::string& error);
  display::StopReason presentUntilStopped();
  bool loadModule(std::string& error);
  void startTones();
  bool closeJournal();

  const Options& options_;
  std::optional<display::DisplayTarget> target_;
  PlatformSession platform_;
  std::unique_ptr<display::SdlVideo> video_;
  std::unique_ptr<display::SaverWindow> window_;     // X11, through SDL
  std::unique_ptr<display::WaylandWindow> wayland_;  // Wayland, without SDL
  std::unique_ptr<SaverModule> module_;
  std::once_flag tonesOpened_;
  std::unique_ptr<display::TonePlayer> tones_;
  OutputFile journal_;
  std::string unsaidError_;
};

std::optional<display::DisplayTarget> chooseTarget(const RunOptions& options, std::string& error) {
  display::TargetRequest request{options.root, options.windowId, std::nullopt,
                                 std::getenv("XSCREENSAVER_WINDOW")};
  if (options.window) {
    const auto size = parseScreenSize(*options.window, error);
    if (!size) {
      if (error.starts_with("--size")) error.replace(0, 6, "--window");
      return std::nullopt;
    }
    request.windowSize = std::pair(size->width, size->height);
  }
  return display::chooseTarget(request, error);
}

bool RunSession::prepare(std::string& error) {
  target_ = chooseTarget(options_.run, error);
  if (!target_) return false;
  const display::DisplayTarget* target = &*target_;
  if (!dv::setClockMode(dv::ClockMode::real)) {
    error = "the real clock cannot be set";
    return false;
  }
  if (!platform_.open(error)) return false;
  const SessionKind session = sessionKind();
  if (!openWindow(*target, session, error)) return false;
  if (session == SessionKind::wayland) {
    say("a Wayland session: the built-in desktop lies under the saver and the keyboard "
        "lights are simulated");
  }
  if (!setUpDesktop(options_, *target, window_.get(), error)) return false;
  // The screen now holds the desktop and nothing repaints it during a run: no second
  // full-screen copy is kept.
  dv::releaseDesktopPicture();
  // A Wayland session lets no program set the lights; it was said above.
  selectLights(session == SessionKind::wayland ? LightsKind::simulated : options_.leds);
  return loadModule(error);
}

bool RunSession::openWindow(const display::DisplayTarget& target, SessionKind session,
                            std::string& error) {
  if (session == SessionKind::wayland) {
    wayland_ = display::WaylandWindow::open(target, error);
    return wayland_ && checkServableSize(wayland_->width(), wayland_->height(), error);
  }
  video_ = display::SdlVideo::open(
      session, target.kind == TargetKind::foreignWindow ? target.windowId : 0, error);
  if (!video_) return false;
  window_ = display::SaverWindow::open(target, error);
  if (!window_) return false;
  display::watchXConnection(window_->sdlWindow());
  return checkServableSize(window_->width(), window_->height(), error);
}

display::StopReason RunSession::presentUntilStopped() {
  const display::LoopLimits limits{options_.run.seconds, stopSignalReceived};
  if (wayland_) return wayland_->presentUntilStopped(limits);
  return display::presentUntilStopped(*window_, limits);
}

bool RunSession::loadModule(std::string& error) {
  std::string name = options_.module;
  if (name.empty()) {
    const auto chosen = chooseEnabledModule(platform_.anchorBlock(), options_.profileApp, error);
    if (!chosen) return false;
    name = *chosen;
  }
  module_ =
      SaverModule::loadByNameOrTitle(name, platform_.anchorBlock(), options_.profileApp, error);
  if (!module_) return false;
  const UnsetFields unset =
      options_.run.unsetMeansDefault ? UnsetFields::takeDefaults : UnsetFields::keepStored;
  std::string notKept;
  if (!storeRunSettings(*module_, options_.run.settings, unset, error, notKept)) return false;
  if (!notKept.empty()) say(notKept);
  const std::string title = module_->queryName();
  if (!options_.trace.empty()) {
    const dv::JournalHeader header =
        journalHeaderOf(module_->name(), options_.profileApp, title, options_.pacing);
    if (!journal_.create(options_.trace, error) || !openJournalFile(journal_, header, error)) {
      return false;
    }
  }
  return true;
}

// The journal of every run that opened one is kept, a failed start's included.
bool RunSession::closeJournal() {
  if (!dv::journalOpen()) return true;
  std::string error;
  if (!dv::closeJournal(&error)) {
    say("cannot write the journal " + options_.trace + ": " + error);
    journal_.abandon();
    return false;
  }
  if (journal_.commit(error)) return true;
  say(error);
  return false;
}

bool RunSession::finish() {
  if (module_) module_->stop();
  return closeJournal();
}

// The sound libraries load at the first tone: a module that never beeps never pays for
// them. The sink runs on the module's thread; the module has stopped before it is reset.
void RunSession::startTones() {
  dv::setToneSink([this](uint32_t frequency, uint32_t milliseconds) {
    std::call_once(tonesOpened_, [this] {
      std::string notice;
      tones_ = display::TonePlayer::open(notice);
      if (!notice.empty()) say(notice);
    });
    if (tones_) tones_->play(frequency, milliseconds);
  });
}

int RunSession::run() {
  std::string error;
  if (!prepare(error)) {
    // XScreenSaver may take its window back before the hack has started drawing; its
    // signal then follows.
    if (display::xLoss() == display::XLoss::windowGone) {
      unsaidError_ = error;
      return exitSuccess;
    }
    say(error);
    return exitFailure;
  }
  startTones();
  injectAskedPlatformFaults();
  if (window_) {
    window_->show();
    window_->presentAll();
  } else {
    wayland_->presentAll();
  }
  if (stopSignalReceived()) return exitSuccess;
  if (module_->start(options_.pacing ? 1 : 0) == 0) {
    say(module_->name() + " did not start: it opened no saver window");
    return exitFailure;
  }
  const display::StopReason reason = presentUntilStopped();
  throwIfTestAsks();
  module_->stop();
  if (reason == display::StopReason::serverGone) {
    say("the X server went away; the saver was stopped");
    return exitFailure;
  }
  return exitSuccess;
}

}  // namespace

void addRunCommand(CLI::App& app, Options& options) {
  CLI::App* run = app.add_subcommand("run", "show a module on the display; any input stops it");
  run->add_option("--profile-app", options.profileApp,
                  "application name of the settings records in the user profile")
      ->capture_default_str();
  run->add_option("MODULE", options.module, "module name or file; none: a random enabled module");
  run->add_option("--window", options.run.window,
                  "a window of WxH pels instead of the full screen");
  run->add_option("--seconds", options.run.seconds, "stop after this many seconds")
      ->transform(decimalNumber())
      ->check(CLI::Range(1u, 86400u * 365));
  run->add_flag("--pacing", options.pacing, "ask the module for its pacing thread");
  run->add_option("--desktop", options.desktop, "PNG picture under the saver window");
  run->add_option("--trace", options.trace, "write the journal of platform calls to FILE");
  run->add_option("--leds", options.run.leds, "keyboard lights: simulated, x11, console or auto")
      ->check(CLI::IsMember({"simulated", "x11", "console", "auto"}))
      ->capture_default_str();
  run->add_option("--nice", options.run.nice,
                  "run at least this nice (0..19), as XScreenSaver runs its hacks")
      ->check(CLI::Range(0, 19))
      ->capture_default_str();
  run->add_option("--set", options.run.settings,
                  "store FIELD=VALUE in the module's settings before the run (as configure)");
  run->add_flag("--unset-default", options.run.unsetMeansDefault,
                "fields that --set does not give take their defaults (XScreenSaver's options)");
  run->add_flag("--root", options.run.root, "draw on the root window (XScreenSaver: -root)");
  run->add_option("--window-id", options.run.windowId,
                  "draw into this X window (XScreenSaver: -window-id)");
  run->callback([&options] {
    options.command = Command::run;
    options.leds = lightsKindFromName(options.run.leds).value_or(LightsKind::automatic);
  });
}

std::vector<std::string> spellHackOptions(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "-root" || args[i] == "-window-id") args[i].insert(0, "-");
  }
  return args;
}

int runCommand(const Options& options) {
  int code = 0;
  bool signalOnTheWay = false;
  std::string unsaidError;
  {
    RunSession session(options);
    code = session.run();
    signalOnTheWay = code == exitSuccess && session.daemonTookTheWindow();
    unsaidError = session.unsaidError();
    if (!session.finish() && code == exitSuccess) code = exitFailure;
  }
  // The daemon kills the hack right after taking its window; an exit before the signal
  // lands is logged as abnormal.
  if (signalOnTheWay && !waitForStopSignal(daemonSignalWait) && !unsaidError.empty()) {
    say(unsaidError);
    return exitFailure;
  }
  // XScreenSaver tells a hack that ended by its SIGTERM from one that failed.
  if (code == 0 && stopSignalReceived()) {
    dv::closeProfile();
    endBySignal(stopSignalNumber());
  }
  return code;
}

}  // namespace host
