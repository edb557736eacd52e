// The daemon's loop with a stand-in idle source (a pipe: 'i' idle, 'a' active, its
// end the display's) and real saver processes: over many cycles, on a saver that hangs
// on stop, and on both ways out.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "idle/idle_loop.h"
#include "process_figures.h"
#include "program_run.h"

namespace {

using host::idle::Action;
using host::idle::IdleEvent;
using host::idle::Millis;

// Runs the idle loop on a thread of its own, with desktop events fed to it as bytes through a pipe
// and with real child processes as savers. A test writes a byte, the loop reads it through
// process(), and each action the loop reports comes back through the observe callback, which
// counts it under a lock and wakes waitFor(). The counts only grow, so tests wait for running
// totals. A stop request or the closing of the pipe's write end ends the loop, and join() then
// gives its exit code.
class PipeSource : public host::idle::IdleSource {
 public:
  PipeSource() {
    int ends[2];
    // Close-on-exec keeps both ends out of the savers. A saver holding a copy of the write end
    // would keep the loop from seeing end of file after closeWriter().
    if (pipe2(ends, O_CLOEXEC) == 0) read_ = ends[0], write_ = ends[1];
  }
  ~PipeSource() override {
    close(read_);
    closeWriter();
  }
  void send(char c) { [[maybe_unused]] auto n = write(write_, &c, 1); }
  void closeWriter() {
    // The reset to -1 lets the destructor call this again after a test has closed the end, without
    // closing a descriptor number that may have been reused since.
    if (write_ >= 0) close(write_);
    write_ = -1;
  }
  std::string name() const override { return "stand-in"; }
  int fd() const override { return read_; }
  short pollEvents() const override { return POLLIN; }
  std::optional<std::chrono::steady_clock::time_point> nextCheck() const override { return {}; }
  bool process(std::vector<IdleEvent>& events, std::string& gone) override {
    char buffer[64];
    // One read can take several bytes, so "ia" sent before the loop wakes gives idle and then
    // active in one call. A result of 0 is end of file, once the write end is closed; an error is
    // treated alike.
    const ssize_t n = read(read_, buffer, sizeof buffer);
    if (n <= 0) {
      gone = "the stand-in display went away";
      return false;
    }
    for (ssize_t i = 0; i < n; ++i) {
      events.push_back(buffer[i] == 'i' ? IdleEvent::idle : IdleEvent::active);
    }
    return true;
  }

 private:
  int read_ = -1;
  int write_ = -1;
};

// The loop on a thread of its own, its actions and lines counted.
class LoopRun {
 public:
  LoopRun(std::vector<std::string> saver, host::idle::MachineTimes times = {}) {
    setup_.source = &source;
    setup_.saverCommand = std::move(saver);
    setup_.times = times;
    setup_.say = [this](const std::string& line) {
      const std::lock_guard guard(lock_);
      lines.push_back(line);
    };
    setup_.restoreLights = [this] { ++lightsRestored; };
    setup_.stopRequested = [this] { return stop_.load(); };
    setup_.observe = [this](const Action& action) { count(action.kind); };
    // Started last, in the body: the loop's thread reads setup_ and calls back into members that
    // must all be initialised by then.
    thread_ = std::thread([this] { exitCode_ = host::idle::runIdleLoop(setup_); });
  }
  // Also runs when a failed ASSERT leaves a test early. The thread must be joined before it is
  // destroyed, or std::terminate is called.
  ~LoopRun() {
    requestStop();
    thread_.join();
  }
  void requestStop() {
    // The flag goes up before the wake, so that a loop woken by it finds the stop already asked
    // for. The other way round it could wake, see nothing and wait again.
    stop_ = true;
    host::idle::wakeIdleLoop();
  }
  int join() {
    thread_.join();
    // A joined thread cannot be joined twice, so an empty one takes its place for the destructor
    // to join. exitCode_ needs no lock, as it is read only after the join.
    thread_ = std::thread([] {});
    return exitCode_;
  }
  // True once the action has been counted at least `times` times since the start of the run, false
  // after 60 s.
  bool waitFor(Action::Kind kind, int times) {
    std::unique_lock guard(lock_);
    return changed_.wait_for(guard, std::chrono::seconds(60),
                             [&] { return counts_[kind] >= times; });
  }
  int countOf(Action::Kind kind) {
    const std::lock_guard guard(lock_);
    return counts_[kind];
  }
  std::vector<std::string> linesSaid() {
    const std::lock_guard guard(lock_);
    return lines;
  }

  PipeSource source;
  std::atomic<int> lightsRestored{0};

 private:
  void count(Action::Kind kind) {
    const std::lock_guard guard(lock_);
    ++counts_[kind];
    changed_.notify_all();
  }
  host::idle::LoopSetup setup_;
  std::atomic<bool> stop_{false};
  std::mutex lock_;
  std::condition_variable changed_;
  std::map<Action::Kind, int> counts_;
  std::vector<std::string> lines;
  std::thread thread_;
  int exitCode_ = -1;
};

#if defined(__SANITIZE_ADDRESS__)
constexpr bool addressSanitizer = true;
#else
constexpr bool addressSanitizer = false;
#endif

// waitpid gives 0 for a child still running and a pid for one ended but not yet reaped; only with
// no child at all does it fail with ECHILD. So a saver left as a zombie counts as left over too.
bool noChildLeft() {
  return waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD;
}

// `from` must be the number of cycles already run, since cycle n waits for a total of n + 1 starts
// and stops. A wrong value would let a wait pass on old counts or time out.
void cycles(LoopRun& run, int from, int to) {
  for (int n = from; n < to; ++n) {
    run.source.send('i');
    ASSERT_TRUE(run.waitFor(Action::startSaver, n + 1));
    run.source.send('a');
    ASSERT_TRUE(run.waitFor(Action::stopSaver, n + 1));
  }
}

// Taken in cycle n while its saver shows: after a stop the saver may or may not have been
// reaped yet, but a start comes only after the last saver's end, so one saver is open now.
ProcessFigures figuresWithASaverShowing(LoopRun& run, int n) {
  run.source.send('i');
  EXPECT_TRUE(run.waitFor(Action::startSaver, n + 1));
  const ProcessFigures figures = processFigures();
  run.source.send('a');
  EXPECT_TRUE(run.waitFor(Action::stopSaver, n + 1));
  return figures;
}

TEST(IdleLoop, DescriptorsAndMemoryStayFlatOverAThousandIdleAndActiveCycles) {
  ProcessFigures before;
  {
    LoopRun run({"/bin/sleep", "1000"});
    // Cycles 0 to 98 warm up and 99, the hundredth, is measured; 100 to 1098 follow and 1099 is
    // measured, so 1,000 cycles lie between the figures.
    cycles(run, 0, 99);
    before = figuresWithASaverShowing(run, 99);
    cycles(run, 100, 1099);
    const ProcessFigures after = figuresWithASaverShowing(run, 1099);
    EXPECT_EQ(after.descriptors, before.descriptors);
    // AddressSanitizer keeps freed memory in quarantine, so resident memory grows by
    // design there; its leak check at exit stands in for this one.
    if (!addressSanitizer) {
      // 256 KiB over 1,000 cycles is about 262 bytes a cycle, so a single page kept per cycle
      // would fail.
      EXPECT_LE(after.residentBytes - before.residentBytes, 256 * 1024)
          << before.residentBytes << " bytes resident after 100 cycles, " << after.residentBytes
          << " after 1,100";
    }
    run.requestStop();
    EXPECT_EQ(run.join(), 0);
    EXPECT_EQ(run.linesSaid(), std::vector<std::string>{});
  }
  EXPECT_TRUE(noChildLeft());
}

TEST(IdleLoop, ASaverThatHangsOnStopIsKilledAndTheLightsPutBack) {
  dvtest::ScratchFolder folder;
  const std::string ready = folder.file("ready");
  // An ignored signal stays ignored across exec, so the sleep ignores SIGTERM as well. The ready
  // file is made after the trap is set; a stop sent before that would simply end the shell.
  LoopRun run({"/bin/sh", "-c", "trap '' TERM; : >" + ready + "; exec sleep 1000"},
              {Millis(0), Millis(1000)});
  run.source.send('i');
  ASSERT_TRUE(dvtest::waitUntil([&] { return access(ready.c_str(), F_OK) == 0; }));
  run.source.send('a');
  ASSERT_TRUE(run.waitFor(Action::killSaver, 1));
  ASSERT_TRUE(run.waitFor(Action::restoreLights, 1));
  EXPECT_EQ(run.lightsRestored, 1);
  EXPECT_EQ(run.linesSaid(), std::vector<std::string>{
                                 "the saver did not stop within 1 s of SIGTERM and was killed"});
  run.requestStop();
  EXPECT_EQ(run.join(), 0);
  EXPECT_TRUE(noChildLeft());
}

TEST(IdleLoop, AFailingSaverIsReportedStartedAgainAfterAPauseAndTheDaemonGoesOn) {
  host::idle::MachineTimes times;
  // The first pause is 1 s and the next twice that, which gives the 1 s and 2 s in the two lines
  // below.
  times.firstRetry = Millis(1000);
  LoopRun run({"/bin/sh", "-c", "exit 3"}, times);
  run.source.send('i');
  ASSERT_TRUE(run.waitFor(Action::startSaver, 2));
  ASSERT_TRUE(run.waitFor(Action::report, 2));
  const auto said = run.linesSaid();
  // At least two, not exactly: on a slow machine a third run may have failed before the lines are
  // copied.
  ASSERT_GE(said.size(), 2u);
  EXPECT_EQ(said[0],
            "the saver ended with status 3; it starts again in 1 s if the desktop stays idle");
  EXPECT_EQ(said[1],
            "the saver ended with status 3; it starts again in 2 s if the desktop stays idle");
  EXPECT_TRUE(run.waitFor(Action::restoreLights, 2));
  EXPECT_GE(run.lightsRestored, 2);
  run.source.send('a');
  run.requestStop();
  EXPECT_EQ(run.join(), 0);
}

TEST(IdleLoop, EndsAtAStopOrWhenTheDisplayGoesAndTakesTheSaverAlong) {
  for (const bool displayGoes : {false, true}) {
    SCOPED_TRACE(displayGoes ? "the display goes" : "a stop");
    LoopRun run({"/bin/sleep", "1000"});
    run.source.send('i');
    ASSERT_TRUE(run.waitFor(Action::startSaver, 1));
    if (displayGoes) {
      run.source.closeWriter();
    } else {
      run.requestStop();
    }
    EXPECT_EQ(run.join(), displayGoes ? 1 : 0);
    EXPECT_EQ(run.linesSaid(), displayGoes
                                   ? std::vector<std::string>{"the stand-in display went away"}
                                   : std::vector<std::string>{});
    // Checked after the join but before LoopRun is destroyed, so the loop must have ended and
    // reaped its saver by the time it returned.
    EXPECT_TRUE(noChildLeft());
  }
}

}  // namespace
