#include "commands/run.h"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
#include "display/wake_up.h"
#include "display/wayland_presenter.h"
#include "display/window_overlay.h"
#include "display/x11_presenter.h"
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

// How long runCommand() waits for the daemon's signal once the daemon has destroyed the window.
// Other runs do not wait.
constexpr std::chrono::milliseconds daemonSignalWait{2000};

void say(const std::string& line) {
  std::fprintf(stderr, "dormivue: %s\n", line.c_str());
}

// Loads each module file in turn to ask whether it is enabled, and unloads it before the next. A
// file that fails to load is passed over and its message dropped, so one broken module does not
// stop the choice. The result is a path, which loadModule() then loads anew.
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
  // The range includes both ends: three enabled modules give 0 to 2. The empty list must be
  // refused first, as its size less one would wrap to a huge index.
  std::uniform_int_distribution<size_t> pick(0, enabled.size() - 1);
  return enabled[pick(seed)];
}

// Writes the window's size out as text, such as "1920x1080", so that parseScreenSize() applies the
// same limits as to a size typed by the user. On success the platform's screen has this size,
// which setUpDesktop() relies on.
bool checkServableSize(int32_t width, int32_t height, std::string& error) {
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  if (!parseScreenSize(size, error)) return false;
  if (!dv::setScreenSize(width, height)) {
    error = "a module cannot serve a " + size + " screen";
    return false;
  }
  return true;
}

bool paintUnderWindow(const display::DisplayTarget& target, const display::SaverWindow& window,
                      std::string& error) {
  if (target.kind == TargetKind::foreignWindow) {
    return display::paintWindowOnScreen(target.windowId, "screen", error);
  }
  const display::WindowPlacement p = window.placement();
  return display::paintRootAreaOnScreen({p.x, p.y, p.width, p.height}, "screen", error);
}

bool setDesktopFromFile(const std::string& file, std::string& error) {
  dv::Picture picture;
  if (!readPicture(file, dv::screenWidth(), dv::screenHeight(), picture, error)) return false;
  dv::setDesktopPicture(std::move(picture), std::filesystem::path(file).filename().string());
  return true;
}

// Where a Wayland compositor lets no program copy its outputs: black, which no user
// takes for their own windows (the built-in picture, with its painted windows, could be).
void useBlackDesktop() {
  dv::setDesktopPicture(dv::Picture{1, 1, {0}}, "black");
}

enum class Desktop { picture, screen, builtin, black };

// What lies under the saver window: the chosen picture, else what the screen showed:
// on X11 captured under the window (the built-in picture where that fails), on Wayland
// the outputs' copies, else black. None when the picture cannot be read.
std::optional<Desktop> setUpDesktop(const Options& options, const display::DisplayTarget& target,
                                    const display::SaverWindow* window,
                                    display::WaylandPresenter* wayland, std::string& error) {
  if (!options.desktop.empty()) {
    if (!setDesktopFromFile(options.desktop, error)) return std::nullopt;
    return Desktop::picture;
  }
  std::string why;
  std::optional<dv::Picture> captured;
  if (wayland != nullptr) {
    captured = wayland->takeDesktopCopy();
  } else if (window != nullptr && paintUnderWindow(target, *window, why)) {
    return Desktop::screen;
  }
  if (captured) {
    dv::setDesktopPicture(std::move(*captured), "screen");
    return Desktop::screen;
  }
  if (wayland != nullptr) {
    useBlackDesktop();
    return Desktop::black;
  }
  dv::useBuiltinDesktop();
  return Desktop::builtin;
}

// Said once on Wayland: what lies under the saver when it is not the screen, and the
// lights that no program may set there.
std::string waylandNotice(Desktop desktop, const display::WaylandPresenter& wayland) {
  std::string line = "a Wayland session: ";
  if (desktop == Desktop::black) {
    line += wayland.offersCopies() ? "the compositor copied no output"
                                   : "the compositor lets no program copy the screen";
    line += ", so black lies under the saver (--desktop PICTURE.png puts a picture there); ";
  }
  return line + "the keyboard lights are simulated";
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
    x11_.reset();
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
  display::StopReason presentUntilStopped(std::string& error);
  bool startOnNewOutputs(std::string& error);
  bool loadModule(std::string& error);
  bool storeSettings(std::string& error);
  bool openTrace(std::string& error);
  UnsetFields unsetFields() const {
    return options_.run.unsetMeansDefault ? UnsetFields::takeDefaults : UnsetFields::keepStored;
  }
  void startTones();
  bool closeJournal();

  const Options& options_;
  std::optional<display::DisplayTarget> target_;
  display::OverlaySource paneLights_;  // a preview's lights, drawn in its window
  PlatformSession platform_;
  std::unique_ptr<display::SdlVideo> video_;
  std::unique_ptr<display::SaverWindow> window_;        // X11, through SDL
  std::unique_ptr<display::X11Presenter> x11_;          // presents into window_
  std::unique_ptr<display::WaylandPresenter> wayland_;  // Wayland, without SDL
  std::unique_ptr<SaverModule> module_;
  std::once_flag tonesOpened_;
  std::unique_ptr<display::TonePlayer> tones_;
  OutputFile journal_;
  std::string unsaidError_;
  int failureStatus_ = exitFailure;  // of a failed prepare
};

std::optional<display::DisplayTarget> chooseTarget(const RunOptions& options, std::string& error) {
  display::TargetRequest request{options.root, options.windowId, std::nullopt,
                                 std::getenv("XSCREENSAVER_WINDOW")};
  if (options.window) {
    const auto size = parseScreenSize(*options.window, error);
    if (!size) {
      // parseScreenSize() may word its message for --size, so the first six characters are swapped
      // for the option the user typed: "--size ..." becomes "--window ...".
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
  if (options_.startTime) dv::setRealStartTime(*options_.startTime);
  if (!platform_.open(error)) return false;
  // Before the display: a field that the command line got wrong is a usage error
  // wherever the run would have shown. The values are stored once the window is up.
  if (!loadModule(error)) return false;
  const SessionKind session = saverDisplay(display::isHackTarget(*target));
  if (!display::makeWakeUp()) {
    error =
        std::string("no wake-up descriptor for the display loop (") + std::strerror(errno) + ")";
    return false;
  }
  if (!openWindow(*target, session, error)) return false;
  const auto desktop = setUpDesktop(options_, *target, window_.get(), wayland_.get(), error);
  if (!desktop) return false;
  if (wayland_) say(waylandNotice(*desktop, *wayland_));
  // The screen now holds the desktop and nothing repaints it during a run: no second
  // full-screen copy is kept.
  dv::releaseDesktopPicture();
  // A Wayland session lets no program set the lights; it was said above.
  if (window_ && window_->preview()) {
    window_->showOverlaysFrom(paneLights_);
    selectPreviewLights(options_.leds, paneLights_);
  } else {
    selectLights(session == SessionKind::wayland ? LightsKind::simulated : options_.leds);
  }
  return storeSettings(error) && openTrace(error);
}

bool RunSession::openWindow(const display::DisplayTarget& target, SessionKind session,
                            std::string& error) {
  if (session == SessionKind::wayland) {
    // Its outputs are copied only when the copy is what lies under the saver.
    wayland_ = display::WaylandPresenter::open(target, options_.desktop.empty(), error);
    return wayland_ && checkServableSize(wayland_->width(), wayland_->height(), error);
  }
  video_ = display::SdlVideo::open(
      session, target.kind == TargetKind::foreignWindow ? target.windowId : 0, error);
  if (!video_) return false;
  window_ = display::SaverWindow::open(target, error);
  if (!window_) return false;
  x11_ = std::make_unique<display::X11Presenter>(*window_);
  display::watchXConnection(window_->sdlWindow());
  return checkServableSize(window_->width(), window_->height(), error);
}

// Until anything but a change of the outputs, after which the module starts again on
// their new union.
display::StopReason RunSession::presentUntilStopped(std::string& error) {
  display::LoopLimits limits{std::nullopt, stopSignalReceived};
  if (options_.run.seconds) {
    limits.until = std::chrono::steady_clock::now() + std::chrono::seconds(*options_.run.seconds);
  }
  display::Presenter& presenter = wayland_ ? static_cast<display::Presenter&>(*wayland_) : *x11_;
  for (;;) {
    const display::StopReason reason = display::presentUntilStopped(presenter, limits);
    if (reason != display::StopReason::outputsChanged) return reason;
    if (!startOnNewOutputs(error)) return reason;
  }
}

// The copies of the outputs were taken of a layout that is gone, and the saver's own
// surfaces cover the outputs now: the new screen lies over black, or the chosen picture.
bool RunSession::startOnNewOutputs(std::string& error) {
  module_->stop();
  wayland_->takeNewLayout();
  if (!checkServableSize(wayland_->width(), wayland_->height(), error)) return false;
  if (options_.desktop.empty()) {
    useBlackDesktop();
  } else if (!setDesktopFromFile(options_.desktop, error)) {
    return false;
  }
  dv::releaseDesktopPicture();
  wayland_->presentAll();
  if (module_->start(options_.pacing ? 1 : 0) == 0) {
    error = module_->name() + " did not start again on the new outputs";
    return false;
  }
  return true;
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
  if (!checkRunSettings(*module_, options_.run.settings, unsetFields(), error)) {
    failureStatus_ = exitUsage;
    return false;
  }
  return true;
}

// Values the module took but the profile did not keep still apply to the run: the
// module holds them.
bool RunSession::storeSettings(std::string& error) {
  std::string notKept;
  const SetOutcome::Kind stored =
      storeRunSettings(*module_, options_.run.settings, unsetFields(), error, notKept);
  if (stored == SetOutcome::Kind::usage) failureStatus_ = exitUsage;
  if (stored == SetOutcome::Kind::notStored) say(notKept);
  return stored == SetOutcome::Kind::stored || stored == SetOutcome::Kind::notStored;
}

bool RunSession::openTrace(std::string& error) {
  if (options_.trace.empty()) return true;
  const dv::JournalHeader header =
      journalHeaderOf(module_->name(), options_.profileApp, module_->queryName(), options_.pacing);
  return journal_.create(options_.trace, error) && openJournalFile(journal_, header, error);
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
    // Opening is tried once. If it yields no player the notice appears a single time, `tones_`
    // stays null and later tones are silent.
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
    return failureStatus_;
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
  const display::StopReason reason = presentUntilStopped(error);
  throwIfTestAsks();
  module_->stop();
  if (reason == display::StopReason::outputsChanged) {
    say(error);
    return exitFailure;
  }
  if (reason == display::StopReason::serverGone) {
    say("the X server went away; the saver was stopped");
    return exitFailure;
  }
  if (reason == display::StopReason::compositorGone) {
    say(wayland_->lossText() + "; the saver was stopped");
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
  run->add_option("--start-time", options.startTime,
                  "milliseconds WinGetCurrentTime reads at the module's start (repeats its "
                  "random figures)")
      ->transform(decimalNumber());
  run->add_option("--trace", options.trace, "write the journal of platform calls to FILE");
  run->add_option("--leds", options.run.leds, "keyboard lights: simulated, x11, console or auto")
      ->check(CLI::IsMember({"simulated", "x11", "console", "auto"}))
      ->capture_default_str();
  run->add_option("--nice", options.run.nice,
                  "run at least this nice (0..19), as XScreenSaver runs its hacks")
      ->transform(decimalNumber())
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
  // Starts at 1 to leave the program's name alone. Only a whole argument is matched: "-root"
  // becomes "--root", while "--root" stays as it is. With one dash the parser would read it as a
  // row of one-letter options.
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
