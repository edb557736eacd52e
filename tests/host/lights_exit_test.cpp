// The real keyboard lights of an Xvfb display come back exactly as they were on every
// way out of record and run (signals, a fault in the host), and after a killed run
// through dormivue leds --restore.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "leds/light_strip.h"
#include "program_run.h"
#include "x11_fixture.h"
#include "xvfb_server.h"

// Xlib's macros clash with the test framework's names: it comes last.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace {

using dvtest::ScratchFolder;

const std::string ledwink = std::string(DV_MODULE_DIR) + "/ledwink.so";
const std::string bounce = std::string(DV_MODULE_DIR) + "/bounce.so";

size_t linesWith(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (const std::string& line : dvtest::lines(text)) n += line.find(part) != std::string::npos;
  return n;
}

class LightsAfterExit : public X11Display {
 protected:
  void SetUp() override {
    X11Display::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(std::filesystem::exists(ledwink)) << ledwink << " is not built";
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Num Lock locked and lit, Caps Lock off: ledwink puts every light out first.
    setStartState(false, true, false);
    leds_ = ledMask();
    locked_ = lockedMods();
    ASSERT_TRUE(indicatorOn("Num Lock"));
  }

  // Until the run has changed the lights (it writes the state file before it does);
  // false if it ended first.
  bool lightsChange(pid_t pid) {
    return dvtest::waitUntil([&] {
             return (stateFileExists() && ledMask() != leds_) || !dvtest::processAlive(pid);
           }) &&
           dvtest::processAlive(pid);
  }

  // Until a light of the pattern is on: the run is into the blinking.
  bool patternLit(pid_t pid) {
    return dvtest::waitUntil([&] {
             const unsigned now = ledMask();
             return (now != 0 && now != leds_) || !dvtest::processAlive(pid);
           }) &&
           dvtest::processAlive(pid);
  }

  void expectLightsAsBefore() {
    EXPECT_EQ(ledMask(), leds_);
    EXPECT_EQ(lockedMods(), locked_);
    EXPECT_TRUE(indicatorOn("Num Lock"));
    EXPECT_FALSE(indicatorOn("Caps Lock"));
    EXPECT_FALSE(stateFileExists());
  }

  unsigned leds_ = 0;
  unsigned locked_ = 0;
};

const std::vector<std::string> recordArgs{"record", ledwink, "--clock",   "real",
                                          "--leds", "x11",   "--seconds", "30"};
const std::vector<std::string> runArgs{"run", ledwink, "--window", "320x240", "--leds", "x11"};

TEST_F(LightsAfterExit, EveryStopSignalPutsTheLightsBack) {
  for (const auto& args : {recordArgs, runArgs}) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
      SCOPED_TRACE(args[0] + " " + strsignal(signal));
      ScratchFolder folder;
      const pid_t pid = dvtest::startDormivue(folder, args);
      ASSERT_GT(pid, 0);
      ASSERT_TRUE(lightsChange(pid)) << dvtest::readFile(folder.file(".stderr"));
      ASSERT_TRUE(patternLit(pid)) << dvtest::readFile(folder.file(".stderr"));
      kill(pid, signal);
      const auto result = dvtest::waitDormivue(folder, pid);
      // A recording that a signal cut short is incomplete; a run ends by the signal after
      // its clean stop, as an XScreenSaver hack does.
      if (args[0] == "run") {
        EXPECT_EQ(result.signal, signal) << result.err;
      } else {
        EXPECT_EQ(result.exitCode, 128 + signal) << result.err;
      }
      expectLightsAsBefore();
    }
  }
}

// --seconds 1 and then a fault on the host thread while the module still runs.
TEST_F(LightsAfterExit, AFaultInTheHostPutsTheLightsBack) {
  const std::vector<std::string> cases[] = {
      {"record", ledwink, "--clock", "real", "--leds", "x11", "--seconds", "1"},
      {"run", ledwink, "--window", "320x240", "--seconds", "1"},  // --leds auto: X11 here
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args[0]);
    ScratchFolder folder;
    const auto result =
        dvtest::runDormivue(folder, args, {{"DORMIVUE_INJECT_FAULT", "hostException"}});
    EXPECT_EQ(result.exitCode, 70);
    EXPECT_NE(result.err.find("dormivue: internal error"), std::string::npos) << result.err;
    expectLightsAsBefore();
  }
}

TEST_F(LightsAfterExit, AKilledRunsLightsComeBackWithLedsRestore) {
  ScratchFolder folder;
  const pid_t pid = dvtest::startDormivue(folder, recordArgs);
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(lightsChange(pid));
  kill(pid, SIGKILL);
  dvtest::waitDormivue(folder, pid);
  ASSERT_TRUE(stateFileExists());
  EXPECT_FALSE(indicatorOn("Num Lock"));

  const auto look = dvtest::runDormivue(folder, {"leds"});
  EXPECT_EQ(look.exitCode, 0) << look.err;
  EXPECT_NE(look.out.find("keyboard lights (x11): Caps Lock"), std::string::npos) << look.out;
  EXPECT_NE(look.out.find("dormivue leds --restore"), std::string::npos) << look.out;

  const auto restored = dvtest::runDormivue(folder, {"leds", "--restore"});
  EXPECT_EQ(restored.exitCode, 0) << restored.err;
  EXPECT_NE(restored.out.find("back as they were"), std::string::npos) << restored.out;
  expectLightsAsBefore();
  const auto look2 = dvtest::runDormivue(folder, {"leds"});
  EXPECT_NE(look2.out.find("Num Lock on"), std::string::npos) << look2.out;
  EXPECT_EQ(look2.out.find("--restore"), std::string::npos) << look2.out;

  const auto again = dvtest::runDormivue(folder, {"leds", "--restore"});
  EXPECT_EQ(again.exitCode, 0) << again.err;
  EXPECT_NE(again.out.find("no keyboard lights state was left"), std::string::npos);

  std::ofstream(stateFile()) << "backend x11\ngarbage\n";
  const auto damaged = dvtest::runDormivue(folder, {"leds", "--restore"});
  EXPECT_EQ(damaged.exitCode, 1);
  EXPECT_NE(damaged.err.find("damaged"), std::string::npos) << damaged.err;
  EXPECT_TRUE(stateFileExists());
  std::filesystem::remove(stateFile());
}

// Lights that cannot be had are said once and leave the simulated ones; the run goes on.
TEST_F(LightsAfterExit, RealLightsThatCannotBeHadFallBackToSimulated) {
  struct Case {
    std::vector<std::string> args;
    const char* notice;  // empty: none
  };
  const Case cases[] = {
      {{"record", ledwink, "--seconds", "1", "--leds", "x11"},
       "real keyboard lights are not driven under the virtual clock; simulated lights"},
      {{"record", ledwink, "--seconds", "1", "--leds", "console"},
       "real keyboard lights are not driven under the virtual clock; simulated lights"},
      {{"record", ledwink, "--seconds", "1", "--leds", "auto"}, ""},
      {{"record", ledwink, "--seconds", "1"}, ""},
      {{"record", ledwink, "--clock", "real", "--seconds", "1", "--leds", "console"},
       "keyboard lights: no controlling terminal; simulated lights"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    ScratchFolder folder;
    const auto result = dvtest::runDormivue(folder, c.args);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    if (c.notice[0] != '\0') {
      EXPECT_EQ(linesWith(result.err, c.notice), 1u) << result.err;
    }
    EXPECT_EQ(linesWith(result.err, "lights"), c.notice[0] != '\0' ? 1u : 0u) << result.err;
    EXPECT_EQ(ledMask(), leds_);
    EXPECT_EQ(lockedMods(), locked_);
  }
  ScratchFolder folder;
  const auto bad = dvtest::runDormivue(folder, {"record", ledwink, "--leds", "blinkenlights"});
  EXPECT_EQ(bad.exitCode, 2);
  const auto badRun = dvtest::runDormivue(folder, {"run", ledwink, "--leds", "blinkenlights"});
  EXPECT_EQ(badRun.exitCode, 2);
}

// A state file that is a FIFO (laid there by someone, or by mistake) would block its
// opener for ever: it is refused at once, by the restore and by a run alike.
TEST_F(LightsAfterExit, AFifoForTheStateFileIsRefusedWithoutWaiting) {
  ASSERT_EQ(mkfifo(stateFile().c_str(), 0600), 0);
  ScratchFolder folder;
  const auto restored = dvtest::runDormivue(folder, {"leds", "--restore"});
  EXPECT_EQ(restored.exitCode, 1) << restored.err;
  EXPECT_EQ(linesWith(restored.err, "is not a regular file"), 1u) << restored.err;

  const auto run = dvtest::runDormivue(
      folder, {"run", ledwink, "--window", "320x240", "--leds", "x11", "--seconds", "1"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(linesWith(run.err, "simulated lights"), 1u) << run.err;
  EXPECT_EQ(linesWith(run.err, "is not a regular file"), 1u) << run.err;
  std::filesystem::remove(stateFile());
  expectLightsAsBefore();
}

// Without $XDG_RUNTIME_DIR the state is kept in a folder of the user's own, not in /tmp.
TEST_F(LightsAfterExit, WithoutARuntimeFolderTheStateLiesInTheUsersOwn) {
  ScratchFolder folder;
  const std::string state = folder.file("state");
  const std::string number = std::string(std::getenv("DISPLAY")).substr(1);
  const std::string kept = state + "/dormivue/dormivue-leds-x11-" + number + ".state";
  const std::map<std::string, std::string> env{{"XDG_RUNTIME_DIR", ""}, {"XDG_STATE_HOME", state}};
  const pid_t pid = dvtest::startDormivue(folder, runArgs, env);
  ASSERT_GT(pid, 0);
  const bool keptThere = dvtest::waitUntil([&] {
                           return std::filesystem::exists(kept) || !dvtest::processAlive(pid);
                         }) &&
                         std::filesystem::exists(kept);
  kill(pid, SIGTERM);
  const auto result = dvtest::waitDormivue(folder, pid);
  EXPECT_TRUE(keptThere) << result.err;
  EXPECT_EQ(result.signal, SIGTERM) << result.err;
  EXPECT_FALSE(std::filesystem::exists(kept));
  EXPECT_EQ(ledMask(), leds_);
}

// Each display's keyboard is its own: a saver blinking on one leaves the lights of
// another to the saver there, and a module that never sets the lights takes none.
TEST_F(LightsAfterExit, SaversOnTwoDisplaysEachDriveTheirOwnLights) {
  ASSERT_TRUE(std::filesystem::exists(bounce)) << bounce << " is not built";
  dvtest::XvfbServer other(320, 200);
  ASSERT_FALSE(other.display().empty()) << other.error();
  const auto otherMask = [&] {
    unsigned mask = 0;
    XkbGetIndicatorState(other.connection(), XkbUseCoreKbd, &mask);
    return mask;
  };
  const unsigned otherBefore = otherMask();
  ScratchFolder here, there, beside;
  const pid_t blinking = dvtest::startDormivue(here, runArgs);
  ASSERT_TRUE(lightsChange(blinking));
  const std::map<std::string, std::string> onOther{{"DISPLAY", other.display()}};
  const pid_t otherBlinking = dvtest::startDormivue(there, runArgs, onOther);
  const pid_t bouncing = dvtest::startDormivue(
      beside, {"run", bounce, "--window", "320x240", "--leds", "x11"}, onOther);
  const bool otherChanged = dvtest::waitUntil(
      [&] { return otherMask() != otherBefore || !dvtest::processAlive(otherBlinking); });
  for (const pid_t pid : {blinking, otherBlinking, bouncing}) kill(pid, SIGTERM);
  for (auto [folder, pid] : {std::pair{&here, blinking}, std::pair{&there, otherBlinking},
                             std::pair{&beside, bouncing}}) {
    const auto result = dvtest::waitDormivue(*folder, pid);
    EXPECT_EQ(result.signal, SIGTERM) << result.err;
    EXPECT_EQ(linesWith(result.err, "lights"), 0u) << result.err;
  }
  EXPECT_TRUE(otherChanged) << "the other display's lights never changed";
  EXPECT_EQ(otherMask(), otherBefore);
  expectLightsAsBefore();
}

// A preview (a settings window's small pane) shows its lights in the pane and leaves
// the real ones to the saver, which may well start after it.
TEST_F(LightsAfterExit, APreviewLeavesTheRealLightsToTheSaver) {
  constexpr int paneX = 10, paneY = 10, paneWidth = 120, paneHeight = 90;
  const Window pane = XCreateSimpleWindow(display_, DefaultRootWindow(display_), paneX, paneY,
                                          paneWidth, paneHeight, 0, 0, 0x336699);
  XMapWindow(display_, pane);
  XSync(display_, False);
  char hex[32];
  std::snprintf(hex, sizeof hex, "0x%lx", pane);
  ScratchFolder previewFolder, saverFolder;
  const pid_t preview = dvtest::startDormivue(previewFolder, {"run", ledwink, "-window-id", hex});
  // The lights' strip in the pane's top right corner, its background at the very corner.
  const bool drawnInPane = dvtest::waitUntil([&] {
    const auto shot = dvtest::takeScreenshot(display_, DefaultRootWindow(display_));
    return shot.at(paneX + paneWidth - 1, paneY) == host::leds::stripBackground ||
           !dvtest::processAlive(preview);
  });
  EXPECT_EQ(ledMask(), leds_);
  const pid_t saver = dvtest::startDormivue(saverFolder, runArgs);
  EXPECT_TRUE(lightsChange(saver));
  EXPECT_TRUE(patternLit(saver));
  for (const pid_t pid : {preview, saver}) kill(pid, SIGTERM);
  for (auto [folder, pid] : {std::pair{&previewFolder, preview}, std::pair{&saverFolder, saver}}) {
    const auto result = dvtest::waitDormivue(*folder, pid);
    EXPECT_EQ(result.signal, SIGTERM) << result.err;
    EXPECT_EQ(linesWith(result.err, "lights"), 0u) << result.err;
  }
  XDestroyWindow(display_, pane);
  XSync(display_, False);
  EXPECT_TRUE(drawnInPane) << "the preview's pane never showed the lights";
  expectLightsAsBefore();
}

}  // namespace
