// dormivue run on a headless weston that the test starts itself: frames reach the
// compositor, the saver fills its output, SIGTERM ends the run cleanly, the Wayland
// notice comes once, and a display that is not there is one line and a failure.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "journal_reader.h"
#include "program_run.h"
#include "weston_server.h"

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

bool allBlack(const dv::Picture& shot) {
  for (const uint32_t pel : shot.rgb) {
    if (pel != 0) return false;
  }
  return !shot.rgb.empty();
}

void expectEveryThreadEnded(const std::vector<JournalEntry>& journal) {
  std::set<std::string> started;
  std::set<std::string> ended;
  for (const auto& line : journal) {
    if (line.op() == "DosCreateThread" && line.has("target")) {
      started.insert(line.fields.at("target"));
    }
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

  pid_t start(std::vector<std::string> args) {
    args.insert(args.begin(), "run");
    // At run's default nice value a loaded machine may hold the program back so long that
    // the compositor's black backdrop for a full-screen surface is taken for the saver
    // and the stop comes before the module started.
    args.insert(args.end(), {"--trace", trace_, "--nice", "0"});
    auto env = weston_->clientEnvironment();
    env["SDL_AUDIODRIVER"] = "dummy";
    return dvtest::startDormivue(folder_, args, env);
  }

  bool drawingStarted() const {
    const std::string file = dvtest::unfinishedFile(folder_, "trace.jsonl");
    if (file.empty()) return false;
    for (const JournalEntry& line : readJournalSoFar(file)) {
      if (line.op() == "DosCreateThread" && line.text("role") == "drawing") return true;
    }
    return false;
  }

  std::string module(const char* name) const {
    return std::string(DV_MODULE_DIR) + "/" + name + ".so";
  }

  dvtest::ScratchFolder folder_;
  std::unique_ptr<dvtest::WestonServer> weston_;
  std::string trace_;
};

TEST_F(RunOnWayland, FullScreenFillsTheOutputAndSigtermEndsItCleanly) {
  const pid_t running = start({module("ledwink"), "--leds", "simulated", "--seconds", "60"});
  // The shell's panel and background are not black, but the compositor puts a black
  // backdrop behind a full-screen surface before anything is drawn on it: a black
  // output counts once the journal shows the module's drawing thread.
  std::optional<dv::Picture> shot;
  const bool covered = dvtest::waitUntil([&] {
    if (!dvtest::processAlive(running)) return true;
    if (!drawingStarted()) return false;
    shot = weston_->screenshot();
    return shot && allBlack(*shot);
  });
  EXPECT_TRUE(covered && dvtest::processAlive(running));
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->width, outputWidth);
  EXPECT_EQ(shot->height, outputHeight);
  kill(running, SIGTERM);
  const auto finished = dvtest::waitDormivue(folder_, running, 20);
  EXPECT_EQ(finished.signal, SIGTERM) << finished.err;
  EXPECT_EQ(countOf(finished.err, notice), 1) << finished.err;
  const auto journal = readJournal(trace_);
  ASSERT_FALSE(journal.empty());
  EXPECT_EQ(journal.front().fields.at("width"), std::to_string(outputWidth));
  EXPECT_EQ(journal.front().fields.at("height"), std::to_string(outputHeight));
  expectEveryThreadEnded(journal);
}

TEST_F(RunOnWayland, AWindowKeepsShowingNewFrames) {
  const auto shell = weston_->screenshot();
  ASSERT_TRUE(shell);
  const pid_t running = start({module("bounce"), "--window", "320x240", "--seconds", "30"});
  std::optional<dv::Picture> first;
  ASSERT_TRUE(dvtest::waitUntil([&] {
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
  const auto finished = dvtest::waitDormivue(folder_, running, 20);
  EXPECT_EQ(finished.signal, SIGTERM) << finished.err;
  expectEveryThreadEnded(readJournal(trace_));
}

TEST(RunOnMissingWayland, SaysSoInOneLineAndFails) {
  unsetenv("DISPLAY");
  const std::string folder =
      (std::filesystem::temp_directory_path() / ("dormivue-no-wayland-" + std::to_string(getpid())))
          .string();
  std::filesystem::create_directories(folder);
  const dvtest::ScratchFolder scratch;
  const auto finished = dvtest::waitDormivue(
      scratch,
      dvtest::startDormivue(scratch,
                            {"run", std::string(DV_MODULE_DIR) + "/bounce.so", "--seconds", "5"},
                            {{"XDG_RUNTIME_DIR", folder},
                             {"WAYLAND_DISPLAY", "not-there"},
                             {"SDL_AUDIODRIVER", "dummy"}}),
      20);
  std::filesystem::remove_all(folder);
  EXPECT_EQ(finished.exitCode, 1) << finished.err;
  EXPECT_EQ(countOf(finished.err, "\n"), 1) << finished.err;
  EXPECT_NE(finished.err.find("not-there"), std::string::npos) << finished.err;
}

}  // namespace
