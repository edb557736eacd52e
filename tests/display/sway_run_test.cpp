// dormivue run on a headless sway of the test's own, as its user (nobody when the test
// runs as root): a layer surface on every output, each showing its part of the outputs'
// union; outputs that come, go or change size while it runs; a key, or the pointer on
// another output than the first, stops it; the outputs' copies lie under bounce.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>
#include <string>

#include "desktop_pattern.h"
#include "journal_reader.h"
#include "program_run.h"
#include "sway_server.h"
#include "virtual_pointer.h"
#include "wayland_proxy.h"

namespace {

using dvtest::SwayServer;

double shareOf(const dvtest::Screenshot& shot, uint32_t colour) {
  if (shot.rgb.empty()) return 0;
  return static_cast<double>(std::count(shot.rgb.begin(), shot.rgb.end(), colour)) /
         static_cast<double>(shot.rgb.size());
}

bool startsAThread(const JournalEntry& line) {
  return line.op() == "DosCreateThread" && line.has("target");
}

class RunOnSway : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The program must find a Wayland session and no X server: DISPLAY wins otherwise.
    unsetenv("DISPLAY");
  }

  // False (the test then returns) when it skipped or failed.
  bool startSway(const std::vector<std::pair<int, int>>& outputs) {
    sway_ = std::make_unique<SwayServer>(outputs);
    if (!sway_->missing().empty()) {
      skipped_ = true;
      return false;
    }
    EXPECT_TRUE(sway_->error().empty()) << sway_->error();
    // The program writes its profile and trace here as the compositor's user.
    if (geteuid() == 0) {
      EXPECT_EQ(chown(folder_.path().c_str(), sway_->clientUser(), sway_->clientGroup()), 0);
    }
    return sway_->error().empty();
  }

  std::string socketPath() const {
    const auto env = sway_->clientEnvironment();
    return env.at("XDG_RUNTIME_DIR") + "/" + env.at("WAYLAND_DISPLAY");
  }

  // display: another socket than sway's own (a proxy's), or empty.
  pid_t start(std::vector<std::string> args, const std::string& display = "") {
    args.insert(args.begin(), "run");
    args.insert(args.end(), {"--trace", folder_.file("trace.jsonl"), "--nice", "0"});
    auto env = sway_->clientEnvironment();
    env["SDL_AUDIODRIVER"] = "dummy";
    if (!display.empty()) env["WAYLAND_DISPLAY"] = display;
    return dvtest::startDormivueWith(folder_, args, {.unprivileged = true}, env);
  }

  dvtest::ProgramResult finish(pid_t pid) { return dvtest::waitDormivue(folder_, pid, 30); }

  std::vector<JournalEntry> journalSoFar() const {
    const std::string file = dvtest::unfinishedFile(folder_, "trace.jsonl");
    return file.empty() ? std::vector<JournalEntry>{} : readJournalSoFar(file);
  }
  int moduleStarts() const {
    const auto journal = journalSoFar();
    return static_cast<int>(std::count_if(journal.begin(), journal.end(), startsAThread));
  }
  std::vector<JournalEntry> journal() const { return readJournal(folder_.file("trace.jsonl")); }

  // Waits until the output's picture holds at most `share` of the colour.
  bool waitForLittleOf(const std::string& output, uint32_t colour, double share, pid_t running,
                       std::optional<dvtest::Screenshot>* last = nullptr) {
    std::optional<dvtest::Screenshot> shot;
    const bool seen = dvtest::waitUntil([&] {
      shot = sway_->screenshot(output);
      return (shot && shareOf(*shot, colour) <= share) || !dvtest::processAlive(running);
    });
    if (last != nullptr) *last = shot;
    return seen && dvtest::processAlive(running);
  }

  // space fills its screen black at its start: an output that still shows sway's
  // background anywhere has no surface of the saver's, or one that shows too little.
  bool waitUntilCovered(const std::string& output, pid_t running) {
    return waitForLittleOf(output, SwayServer::background, 0, running);
  }

  // Sends the input again until the run ends: the compositor gives the saver's surfaces
  // the keyboard and pointer a little after they first show.
  bool endsOn(const std::function<void()>& input, pid_t running) {
    for (int attempt = 0; attempt < 20 && dvtest::processAlive(running); ++attempt) {
      input();
      dvtest::waitUntil([&] { return !dvtest::processAlive(running); }, 1);
    }
    return !dvtest::processAlive(running);
  }

  // By name: the program finds its own modules, wherever the copy it runs from lies.
  std::string module(const char* name) const { return name; }

  dvtest::ScratchFolder folder_;
  std::unique_ptr<SwayServer> sway_;
  bool skipped_ = false;
};

#define START_SWAY(...)                             \
  if (!startSway(__VA_ARGS__)) {                    \
    if (skipped_) GTEST_SKIP() << sway_->missing(); \
    return;                                         \
  }

TEST_F(RunOnSway, EveryOutputShowsItsPartOfTheModulesScreen) {
  START_SWAY({{800, 600}, {1280, 720}, {1920, 1080}});
  const pid_t running = start({module("space"), "--seconds", "120"});
  for (const auto& o : sway_->outputs()) {
    SCOPED_TRACE(o.name);
    EXPECT_TRUE(waitUntilCovered(o.name, running));
  }
  kill(running, SIGTERM);
  const auto finished = finish(running);
  EXPECT_EQ(finished.signal, SIGTERM) << finished.err;
  const auto lines = journal();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front().text("width"), "4000");
  EXPECT_EQ(lines.front().text("height"), "1080");
  EXPECT_EQ(lines.front().text("desktop"), "screen");
}

// Its own pels, twice its logical size: the compositor scales nothing up (the single
// pels of the checkerboard stay single), and the picture is whole (every quadrant).
TEST_F(RunOnSway, AnOutputAtScaleTwoShowsTheScreenPelForPel) {
  START_SWAY({{1280, 720}});
  ASSERT_TRUE(sway_->command("output HEADLESS-1 scale 2"));
  const dv::Picture pattern = dvtest::checkedQuadrants(1280, 720);
  const std::string desktop = folder_.file("desktop.png");
  std::string error;
  ASSERT_TRUE(dvtest::writePicture(desktop, pattern, error)) << error;
  const pid_t running = start({module("bounce"), "--seconds", "120", "--desktop", desktop});
  EXPECT_TRUE(dvtest::waitUntil([&] {
    const auto shot = sway_->screenshot("HEADLESS-1");
    return (shot && dvtest::showsMostly(shot->rgb, pattern.rgb)) || !dvtest::processAlive(running);
  }));
  ASSERT_TRUE(dvtest::processAlive(running));
  kill(running, SIGTERM);
  const auto finished = finish(running);
  EXPECT_EQ(finished.signal, SIGTERM) << finished.err;
  const auto lines = journal();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front().text("width"), "1280");
  EXPECT_EQ(lines.front().text("height"), "720");
}

// An output plugged in gets a surface and the module starts again on the larger union;
// one unplugged (as the program sees it: its global goes) loses its surface, and the
// rest keep showing.
TEST_F(RunOnSway, OutputsComingAndGoingKeepItRunning) {
  START_SWAY({{800, 600}, {640, 480}});
  const std::string proxySocket = folder_.file("proxy");
  dvtest::WaylandProxy proxy(socketPath(), proxySocket, sway_->clientUser(), sway_->clientGroup());
  ASSERT_TRUE(proxy.listening());
  const pid_t running = start({module("space"), "--seconds", "120"}, proxySocket);
  ASSERT_TRUE(waitUntilCovered("HEADLESS-1", running));
  ASSERT_TRUE(waitUntilCovered("HEADLESS-2", running));
  const std::string added = sway_->createOutput(1024, 768);
  ASSERT_FALSE(added.empty());
  EXPECT_TRUE(waitUntilCovered(added, running));
  EXPECT_TRUE(dvtest::waitUntil([&] { return moduleStarts() >= 2; }));
  ASSERT_EQ(proxy.removeOutput(1), 1);
  // The compositor shows its background where the saver's surface was.
  EXPECT_TRUE(dvtest::waitUntil([&] {
    const auto shot = sway_->screenshot("HEADLESS-2");
    return (shot && shareOf(*shot, SwayServer::background) == 1) || !dvtest::processAlive(running);
  }));
  EXPECT_TRUE(waitUntilCovered("HEADLESS-1", running));
  EXPECT_TRUE(waitUntilCovered(added, running));
  ASSERT_TRUE(dvtest::processAlive(running));
  kill(running, SIGTERM);
  const auto finished = finish(running);
  EXPECT_EQ(finished.signal, SIGTERM) << finished.err;
}

// A mode change gives the layer surface a new size: the module starts again on the new
// union, and the output shows the whole of its part.
TEST_F(RunOnSway, AnOutputResizedMidRunShowsAWholePicture) {
  START_SWAY({{800, 600}, {640, 480}});
  const pid_t running = start({module("space"), "--seconds", "120"});
  ASSERT_TRUE(waitUntilCovered("HEADLESS-1", running));
  ASSERT_TRUE(sway_->command("output HEADLESS-1 mode 1024x768"));
  std::optional<dvtest::Screenshot> shot;
  EXPECT_TRUE(dvtest::waitUntil([&] {
    shot = sway_->screenshot("HEADLESS-1");
    return (shot && shot->width == 1024 && shareOf(*shot, SwayServer::background) == 0) ||
           !dvtest::processAlive(running);
  }));
  EXPECT_TRUE(waitUntilCovered("HEADLESS-2", running));
  kill(running, SIGTERM);
  const auto finished = finish(running);
  EXPECT_EQ(finished.signal, SIGTERM) << finished.err;
}

// A tiling compositor leaves a preview window its size at first, then tiles it over the
// whole output, and gives it a new size whenever it likes: each is applied, the module
// starting again on it, and the window shows no gap. Its close ends the run.
TEST_F(RunOnSway, AWindowTakesEachSizeTheCompositorGivesIt) {
  START_SWAY({{640, 480}});
  const pid_t running = start({module("space"), "--window", "320x240", "--seconds", "120"});
  EXPECT_TRUE(
      dvtest::waitUntil([&] { return moduleStarts() >= 2 || !dvtest::processAlive(running); }));
  EXPECT_TRUE(waitUntilCovered("HEADLESS-1", running));
  ASSERT_TRUE(sway_->command("[app_id=dormivue] floating enable, resize set 400 300"));
  EXPECT_TRUE(
      dvtest::waitUntil([&] { return moduleStarts() >= 3 || !dvtest::processAlive(running); }));
  ASSERT_TRUE(dvtest::processAlive(running));
  // Closing the window, as the compositor asks, ends the run as input would.
  ASSERT_TRUE(sway_->command("[app_id=dormivue] kill"));
  const auto finished = finish(running);
  EXPECT_EQ(finished.exitCode, 0) << finished.err;
}

TEST_F(RunOnSway, AKeyStopsIt) {
  START_SWAY({{640, 480}});
  const pid_t running = start({module("space"), "--seconds", "120"});
  ASSERT_TRUE(waitUntilCovered("HEADLESS-1", running));
  EXPECT_TRUE(endsOn([&] { sway_->runClient({"wtype", "a"}); }, running));
  const auto finished = finish(running);
  EXPECT_EQ(finished.exitCode, 0) << finished.err;
}

TEST_F(RunOnSway, PointerMotionOnTheSecondOutputStopsIt) {
  START_SWAY({{640, 480}, {800, 600}});
  const pid_t running = start({module("space"), "--seconds", "120"});
  ASSERT_TRUE(waitUntilCovered("HEADLESS-2", running));
  EXPECT_TRUE(endsOn(
      [&] {
        dvtest::movePointerOn(socketPath(), "HEADLESS-2", {{200, 200}, {600, 700}});
      },
      running));
  const auto finished = finish(running);
  EXPECT_EQ(finished.exitCode, 0) << finished.err;
}

// Each output's own background, copied before the saver covered it, lies under the
// trail on that output: not black, not the built-in picture, not another output's.
TEST_F(RunOnSway, TheOutputsCopiesLieUnderBounce) {
  START_SWAY({{640, 480}, {800, 600}});
  const std::pair<std::string, uint32_t> backgrounds[] = {{"HEADLESS-1", 0x306020},
                                                          {"HEADLESS-2", 0x602030}};
  for (const auto& [output, colour] : backgrounds) {
    char line[64];
    std::snprintf(line, sizeof line, "output %s bg #%06x solid_color", output.c_str(), colour);
    ASSERT_TRUE(sway_->command(line));
    ASSERT_TRUE(dvtest::waitUntil([&] {
      const auto shot = sway_->screenshot(output);
      return shot && shareOf(*shot, colour) == 1;
    }));
  }
  const pid_t running = start({module("bounce"), "--seconds", "120"});
  ASSERT_TRUE(
      dvtest::waitUntil([&] { return moduleStarts() > 0 || !dvtest::processAlive(running); }));
  // The trail crosses every output sooner or later; where it shows, the saver's surface
  // shows, and most of it is still the copy.
  for (const auto& [output, colour] : backgrounds) {
    SCOPED_TRACE(output);
    EXPECT_TRUE(dvtest::waitUntil([&, &colour = colour, &output = output] {
      const auto shot = sway_->screenshot(output);
      if (!shot) return !dvtest::processAlive(running);
      const double own = shareOf(*shot, colour);
      return (own >= 0.5 && own < 1) || !dvtest::processAlive(running);
    }));
  }
  ASSERT_TRUE(dvtest::processAlive(running));
  kill(running, SIGTERM);
  const auto finished = finish(running);
  EXPECT_EQ(finished.signal, SIGTERM) << finished.err;
  EXPECT_EQ(finished.err.find("black"), std::string::npos) << finished.err;
  const auto lines = journal();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front().text("desktop"), "screen");
}

}  // namespace
