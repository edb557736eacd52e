// dormivue run on a headless weston that the test starts itself, where the saver shows in
// a full-screen xdg-shell window on the one output (weston offers no layer surfaces and
// no copies of its outputs): frames reach the compositor, the saver fills its output at
// its scale, SIGTERM ends the run cleanly, the Wayland notice comes once, black lies
// under the saver without a --desktop picture, and a display that is not there, or
// goes away, is one line and a failure.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "desktop_pattern.h"
#include "dormivue/host/screen.h"
#include "fake_input.h"
#include "journal_reader.h"
#include "mutter_server.h"
#include "program_run.h"
#include "weston_server.h"
#include "xvfb_server.h"

// Xlib's macros clash with the headers above: it comes last.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {

constexpr int outputWidth = 640;
constexpr int outputHeight = 480;
const std::string notice = "a Wayland session";

int countOf(const std::string& text, const std::string& part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// A thread the module started (the journal's line for it names the new thread).
bool startsAThread(const JournalEntry& line) {
  return line.op() == "DosCreateThread" && line.has("target");
}

void expectEveryThreadEnded(const std::vector<JournalEntry>& journal) {
  std::set<std::string> started;
  std::set<std::string> ended;
  for (const auto& line : journal) {
    if (startsAThread(line)) started.insert(line.fields.at("target"));
    if (line.op() == "threadEnd") ended.insert(line.fields.at("tid"));
  }
  EXPECT_FALSE(started.empty());
  for (const std::string& tid : started) EXPECT_TRUE(ended.count(tid)) << "thread " << tid;
}

class RunOnWayland : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The program must find a Wayland session and no X server: DISPLAY wins otherwise.
    unsetenv("DISPLAY");
  }

  void SetUp() override {
    weston_ = std::make_unique<dvtest::WestonServer>(outputWidth, outputHeight);
    if (weston_->socket().empty()) GTEST_SKIP() << "no weston to run on";
    trace_ = folder_.file("trace.jsonl");
  }

  pid_t start(std::vector<std::string> args) { return start(*weston_, std::move(args)); }
  pid_t start(const dvtest::WestonServer& weston, std::vector<std::string> args) {
    args.insert(args.begin(), "run");
    // At run's default nice value a loaded machine may hold the program back so long that
    // the compositor's black backdrop for a full-screen surface is taken for the saver
    // and the stop comes before the module started.
    args.insert(args.end(), {"--trace", trace_, "--nice", "0"});
    auto env = weston.clientEnvironment();
    env["SDL_AUDIODRIVER"] = "dummy";
    return dvtest::startDormivue(folder_, args, env);
  }

  dvtest::ProgramResult finish(pid_t pid) { return dvtest::waitDormivue(folder_, pid, 30); }

  // A change on the output may be the compositor's own, an animation of the new surface
  // say, before the module has started: its drawing thread in the journal marks the start.
  bool moduleStarted() const {
    const std::string file = dvtest::unfinishedFile(folder_, "trace.jsonl");
    if (file.empty()) return false;
    const std::vector<JournalEntry> journal = readJournalSoFar(file);
    return std::any_of(journal.begin(), journal.end(), startsAThread);
  }

  std::string module(const char* name) const {
    return std::string(DV_MODULE_DIR) + "/" + name + ".so";
  }

  dvtest::ScratchFolder folder_;
  std::unique_ptr<dvtest::WestonServer> weston_;
  std::string trace_;
};

std::string writeDesktop(const dvtest::ScratchFolder& folder, const dv::Picture& picture) {
  const std::string path = folder.file("desktop.png");
  std::string error;
  EXPECT_TRUE(dvtest::writePicture(path, picture, error)) << error;
  return path;
}

// At scale 2 the screen has the output's pels, twice its logical size each way: the
// compositor scales nothing up, and the picture is whole.
TEST_F(RunOnWayland, FullScreenFillsTheOutputAtItsScaleAndSigtermEndsItCleanly) {
  for (const int scale : {1, 2}) {
    SCOPED_TRACE("scale " + std::to_string(scale));
    const std::vector<uint32_t> desktop =
        dvtest::checkedQuadrants(outputWidth * scale, outputHeight * scale).rgb;
    const std::string picture =
        writeDesktop(folder_, dvtest::checkedQuadrants(outputWidth * scale, outputHeight * scale));
    const dvtest::WestonServer weston(outputWidth, outputHeight, "", scale);
    ASSERT_FALSE(weston.socket().empty());
    const pid_t running =
        start(weston, {module("bounce"), "--seconds", "60", "--desktop", picture});
    // The output shows the saver's buffer: the desktop under it, not the shell's...
    std::optional<dv::Picture> shot;
    EXPECT_TRUE(dvtest::waitUntil([&] {
      if (!moduleStarted()) return !dvtest::processAlive(running);
      shot = weston.screenshot();
      return (shot && dvtest::showsMostly(shot->rgb, desktop)) || !dvtest::processAlive(running);
    }));
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->width, outputWidth * scale);
    EXPECT_EQ(shot->height, outputHeight * scale);
    // ...and then new frames, as the trail moves over it.
    const std::vector<uint32_t> seen = shot->rgb;
    EXPECT_TRUE(dvtest::waitUntil([&] {
      shot = weston.screenshot();
      return (shot && shot->rgb != seen && dvtest::showsMostly(shot->rgb, desktop)) ||
             !dvtest::processAlive(running);
    }));
    EXPECT_TRUE(dvtest::processAlive(running));
    kill(running, SIGTERM);
    const auto finished = finish(running);
    EXPECT_EQ(finished.signal, SIGTERM) << finished.err;
    EXPECT_EQ(countOf(finished.err, notice), 1) << finished.err;
    const auto journal = readJournal(trace_);
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal.front().fields.at("width"), std::to_string(outputWidth * scale));
    EXPECT_EQ(journal.front().fields.at("height"), std::to_string(outputHeight * scale));
    EXPECT_EQ(journal.front().fields.at("desktop"), "desktop.png");
    expectEveryThreadEnded(journal);
  }
}

// weston copies no output for a client: black lies under the saver, not a picture of
// windows that are not the user's, and the notice says so.
TEST_F(RunOnWayland, WithoutACopyOfTheOutputBlackLiesUnderTheSaver) {
  const auto finished = finish(start({module("bounce"), "--seconds", "1"}));
  EXPECT_EQ(finished.exitCode, 0) << finished.err;
  EXPECT_EQ(countOf(finished.err, notice), 1) << finished.err;
  EXPECT_EQ(countOf(finished.err, "black lies under the saver"), 1) << finished.err;
  const auto journal = readJournal(trace_);
  ASSERT_FALSE(journal.empty());
  EXPECT_EQ(journal.front().fields.at("desktop"), "black");
}

TEST_F(RunOnWayland, AWindowKeepsShowingNewFrames) {
  const auto shell = weston_->screenshot();
  ASSERT_TRUE(shell);
  const pid_t running = start({module("bounce"), "--window", "320x240", "--seconds", "30"});
  std::optional<dv::Picture> first;
  ASSERT_TRUE(dvtest::waitUntil([&] {
    if (!moduleStarted()) return !dvtest::processAlive(running);
    first = weston_->screenshot();
    return (first && first->rgb != shell->rgb) || !dvtest::processAlive(running);
  }));
  ASSERT_TRUE(first);
  // The trail moves: a later screenshot differs from the first.
  const bool moving = dvtest::waitUntil([&] {
    const auto later = weston_->screenshot();
    return (later && later->rgb != first->rgb) || !dvtest::processAlive(running);
  });
  EXPECT_TRUE(moving && dvtest::processAlive(running));
  kill(running, SIGTERM);
  const auto finished = finish(running);
  EXPECT_EQ(finished.signal, SIGTERM) << finished.err;
  expectEveryThreadEnded(readJournal(trace_));
}

// As for a lost X server: the saver stops in order and says so, and the run fails.
TEST_F(RunOnWayland, TheCompositorGoingAwayStopsTheRunWithOneLine) {
  const pid_t running = start({module("bounce"), "--seconds", "60"});
  ASSERT_TRUE(dvtest::waitUntil([&] { return moduleStarted() || !dvtest::processAlive(running); }));
  ASSERT_TRUE(dvtest::processAlive(running));
  weston_->kill();
  const auto finished = finish(running);
  EXPECT_EQ(finished.exitCode, 1) << finished.err;
  EXPECT_EQ(countOf(finished.err, "compositor went away"), 1) << finished.err;
  EXPECT_EQ(countOf(finished.err, "\n"), 2) << finished.err;  // the Wayland notice, and this
  expectEveryThreadEnded(readJournal(trace_));
}

// weston in a window of an Xvfb: a compositor with a seat, fed by XTest. Each input
// gets a fresh pair, so that no state of one run's ending reaches the next.
TEST(RunOnWaylandWithASeat, InputStopsTheSaver) {
  if (!dvtest::XvfbServer::installed()) GTEST_SKIP() << "no Xvfb";
  dvtest::ScratchFolder folder;
  const dv::Picture pattern = dvtest::checkedQuadrants(outputWidth, outputHeight);
  const std::vector<uint32_t> desktop = pattern.rgb;
  const std::string picture = writeDesktop(folder, pattern);
  for (const dvtest::FakeInput& input : dvtest::fakeInputs) {
    SCOPED_TRACE(input.name);
    dvtest::XvfbServer x(outputWidth, outputHeight);
    ASSERT_FALSE(x.display().empty()) << x.error();
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(x.connection(), &event, &error, &major, &minor)) {
      GTEST_SKIP() << "no XTest";
    }
    dvtest::WestonServer weston(outputWidth, outputHeight, x.display());
    if (weston.socket().empty()) GTEST_SKIP() << "no weston to run on";
    Display* d = x.connection();
    XTestFakeMotionEvent(d, 0, outputWidth / 2, outputHeight / 2, 0);
    XSync(d, False);
    auto env = weston.clientEnvironment();
    env["SDL_AUDIODRIVER"] = "dummy";
    const pid_t running = dvtest::startDormivue(
        folder,
        {"run", std::string(DV_MODULE_DIR) + "/bounce.so", "--nice", "0", "--desktop", picture},
        env);
    // Input counts once the saver shows in weston's window, which fills the X screen. Any
    // change would not do: weston fades its shell in for a second after its socket appears.
    EXPECT_TRUE(dvtest::waitUntil([&] {
      return dvtest::showsMostly(dvtest::takeScreenshot(d, DefaultRootWindow(d)).rgb, desktop) ||
             !dvtest::processAlive(running);
    }));
    ASSERT_TRUE(dvtest::processAlive(running));
    // Weston hands the new surface the pointer and keyboard a repaint or so after its
    // first frame; input sent before that goes to the shell, so it is sent again, after a
    // move within the tolerance, as a user would move the mouse and press again.
    for (int attempt = 0; attempt < 10 && dvtest::processAlive(running); ++attempt) {
      const int nudge = attempt % 2 == 0 ? 3 : -3;
      XTestFakeMotionEvent(d, 0, outputWidth / 2 + nudge, outputHeight / 2 + nudge, 0);
      input.send(d);
      XSync(d, False);
      dvtest::waitUntil([&] { return !dvtest::processAlive(running); }, 1);
    }
    const auto finished = dvtest::waitDormivue(folder, running, 30);
    EXPECT_EQ(finished.exitCode, 0) << finished.err;
  }
}

// GNOME's compositor: a full-screen window on each of its monitors, which lie side by
// side, so the module's screen is their union.
TEST(RunOnMutter, AFullScreenWindowOnEveryMonitor) {
  const dvtest::MutterServer mutter({{640, 480}, {800, 600}});
  if (mutter.socket().empty()) GTEST_SKIP() << mutter.why();
  dvtest::ScratchFolder folder;
  auto env = mutter.clientEnvironment();
  env["SDL_AUDIODRIVER"] = "dummy";
  const std::string trace = folder.file("trace.jsonl");
  const auto finished = dvtest::runDormivue(
      folder,
      {"run", std::string(DV_MODULE_DIR) + "/bounce.so", "--seconds", "2", "--trace", trace}, env);
  EXPECT_EQ(finished.exitCode, 0) << finished.err;
  EXPECT_EQ(countOf(finished.err, "black lies under the saver"), 1) << finished.err;
  const auto journal = readJournal(trace);
  ASSERT_FALSE(journal.empty());
  EXPECT_EQ(journal.front().text("width"), "1440");
  EXPECT_EQ(journal.front().text("height"), "600");
  expectEveryThreadEnded(journal);
}

TEST(RunOnMissingWayland, SaysSoInOneLineAndFails) {
  unsetenv("DISPLAY");
  dvtest::ScratchFolder folder;
  const auto finished = dvtest::runDormivue(
      folder, {"run", std::string(DV_MODULE_DIR) + "/bounce.so", "--seconds", "5"},
      {{"WAYLAND_DISPLAY", "not-there"}, {"SDL_AUDIODRIVER", "dummy"}});
  EXPECT_EQ(finished.exitCode, 1) << finished.err;
  EXPECT_EQ(countOf(finished.err, "\n"), 1) << finished.err;
  EXPECT_NE(finished.err.find("not-there"), std::string::npos) << finished.err;
}

}  // namespace
