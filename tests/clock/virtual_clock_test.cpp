// The virtual scheduler: wake-up order and times, preemption at deadlines, time
// slices, the all-blocked report, the watchdog, and repeatable runs.
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "dormivue/host/clock.h"
#include "dormivue/host/journal.h"
#include "journal_reader.h"
#include "platform_thread.h"
#include "temporary_folder.h"
#include "virtual_time_fixture.h"

namespace {

// Checks the virtual scheduler to the microsecond. One platform thread holds the token at a time;
// a call that does not block adds its cost to the clock, and a sleeper is due at its deadline. The
// tests spawn lambdas, wait for them and compare recorded wake-ups or the journal, sharing plain
// vectors and counters without a lock because the threads take turns. The death tests run their
// statement in a child process, and the last test runs one scenario twice and expects the same
// text.
struct Wake {
  TID tid;
  uint64_t micros;
  bool operator==(const Wake&) const = default;
};

void PrintTo(const Wake& wake, std::ostream* out) {
  *out << "{" << wake.tid << ", " << wake.micros << "}";
}

TEST_F(VirtualTime, SleepersWakeInOrderAtTheirDeadlines) {
  std::vector<Wake> wakes;
  auto sleeper = [&wakes](ULONG ms, int count) {
    return [&wakes, ms, count] {
      for (int i = 0; i < count; ++i) {
        DosSleep(ms);
        // Neither query costs a call, or b's second wake would drift away from 40040.
        wakes.push_back({dv::currentThreadId(), dv::elapsedMicros()});
      }
    };
  };
  auto slow = sleeper(30, 3);
  auto fast = sleeper(20, 4);
  // Each creation costs one call (20 µs); both start sleeping at 40 µs.
  const TID a = spawn(slow);
  const TID b = spawn(fast);
  // Blocking hands the token to the new threads without moving the clock: a sleeps from 40 µs and
  // is due at 30040.
  ASSERT_EQ(waitFor(a), NO_ERROR);
  ASSERT_EQ(waitFor(b), NO_ERROR);
  // Equal deadlines wake in identifier order.
  const std::vector<Wake> expected{{b, 20040}, {a, 30040}, {b, 40040}, {a, 60040},
                                   {b, 60040}, {b, 80040}, {a, 90040}};
  EXPECT_EQ(wakes, expected);
}

TEST_F(VirtualTime, SpinningThreadNeitherStallsTheClockNorDelaysASleeper) {
  std::atomic<bool> stop{false};
  long spins = 0;
  uint64_t sleptAt = 0;
  uint64_t wokeAt = 0;
  auto spinner = [&] {
    while (!stop.load()) {
      // The spinner gives up the token inside a platform call; without one its loop would never
      // let the sleeper run.
      DvCallPoint();
      ++spins;
    }
  };
  auto sleeper = [&] {
    sleptAt = dv::elapsedMicros();
    DosSleep(5);
    wokeAt = dv::elapsedMicros();
    stop = true;
  };
  const TID s = spawn(spinner);
  const TID p = spawn(sleeper);
  ASSERT_EQ(waitFor(p), NO_ERROR);
  ASSERT_EQ(waitFor(s), NO_ERROR);
  // The spinner got the token at 40 µs and gave way after its 1 ms slice.
  EXPECT_EQ(sleptAt, 1040u);
  EXPECT_EQ(wokeAt, sleptAt + 5000);
  // The 5 ms sleep alone has room for 5000 / 20 = 250 call points, and the first slice adds about
  // 50.
  EXPECT_GE(spins, 250);
}

// Two sleepers out of step with a thread that spins: each deadline falls inside the
// spinner's time slice, on the grid of call costs (20 µs into 1 ms) or between its points.
TEST_F(VirtualTime, SleepersWakeAtTheirDeadlinesWhileAnotherThreadSpins) {
  const dvtest::TemporaryFolder folder;
  const std::string path = folder.file("spin_wakes.jsonl");
  // The first four costs divide 1000 and the others do not: counted from zero, 30 µs steps land on
  // 990 and 1020, either side of a deadline at 1000.
  for (const uint32_t cost : {20u, 1u, 8u, 50u, 30u, 7u, 33u, 999u}) {
    SCOPED_TRACE("call cost " + std::to_string(cost) + " us");
    ASSERT_TRUE(dv::resetPlatform());
    dv::setCallCostMicros(cost);
    std::string error;
    ASSERT_TRUE(dv::openJournal(path, dv::JournalHeader{"test", "", true}, error)) << error;
    std::atomic<int> sleepersLeft{2};
    auto spinner = [&] {
      while (sleepersLeft.load() > 0) DvCallPoint();
    };
    auto sleeper = [&](int calls, ULONG ms) {
      return [&, calls, ms] {
        for (int round = 0; round < 4; ++round) {
          // At 20 µs a call, ten calls add 200 µs before each sleep and three add 60 µs, which
          // keeps the two sleepers out of step.
          for (int i = 0; i < calls; ++i) DvCallPoint();
          DosSleep(ms);
        }
        --sleepersLeft;
      };
    };
    auto first = sleeper(10, 1);
    auto second = sleeper(3, 2);
    const TID a = spawn(first);
    const TID b = spawn(second);
    const TID s = spawn(spinner);
    ASSERT_EQ(waitFor(a), NO_ERROR);
    ASSERT_EQ(waitFor(b), NO_ERROR);
    ASSERT_EQ(waitFor(s), NO_ERROR);
    dv::closeJournal();
    int sleeps = 0;
    for (const JournalEntry& entry : readJournal(path)) {
      if (entry.op() != "DosSleep" || entry.text("tid") == "1") continue;
      ++sleeps;
      const double since = std::atof(entry.text("since").c_str());
      // Both times are milliseconds held as doubles; rounding to whole microseconds removes their
      // noise, so a 2 ms sleep must give exactly 2000.
      EXPECT_EQ(std::llround((entry.millis() - since) * 1000), entry.number("ms") * 1000)
          << "thread " << entry.text("tid") << " slept at " << since << " ms";
    }
    // Two sleepers with four rounds each; without this count an empty journal would pass.
    EXPECT_EQ(sleeps, 8);
  }
}

TEST_F(VirtualTime, BlockingCallsCostNothingAndOthersCostOneCall) {
  DvCallPoint();
  EXPECT_EQ(dv::elapsedMicros(), 20u);
  // A zero sleep does not block, so it costs a 20 µs call; the 3 ms sleep after it adds exactly
  // 3000.
  DosSleep(0);
  EXPECT_EQ(dv::elapsedMicros(), 40u);
  DosSleep(3);
  EXPECT_EQ(dv::elapsedMicros(), 3040u);
  dv::setCallCostMicros(50);
  (void)WinGetCurrentTime(0);
  EXPECT_EQ(dv::elapsedMicros(), 3090u);
}

using VirtualTimeDeathTest = VirtualTime;

TEST_F(VirtualTimeDeathTest, EveryThreadBlockedIsReportedWithWhatEachWaitsFor) {
  // This style starts the test program anew for the child instead of going on from a bare fork,
  // which matters once threads exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Nobody posts to this queue and main waits for this thread, so there is no deadline left to
  // move the clock to.
  auto listener = [] {
    WinCreateMsgQueue(WinInitialize(0), 0);
    QMSG message;
    WinGetMsg(0, &message, 0, 0, 0);
  };
  EXPECT_DEATH(
      {
        const TID t = spawn(listener, "drawing");
        waitFor(t);
      },
      "every platform thread is blocked and no wake-up is pending.*"
      "thread 1 \\(main\\) waits in DosWaitThread \\(thread 2\\).*"
      "thread 2 \\(drawing\\) waits in WinGetMsg");
}

TEST_F(VirtualTimeDeathTest, CallFromAnUnregisteredThreadAborts) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(std::thread([] { DvCallPoint(); }).join(),
               "DvCallPoint was called in virtual time from a thread that is not a platform");
}

TEST_F(VirtualTimeDeathTest, WatchdogNamesAHolderThatMakesNoCalls) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child process reads the limit when its watchdog starts.
  setenv("DORMIVUE_WATCHDOG_SECONDS", "1", 1);
  // This thread cannot wake: main keeps the token and makes no calls, so virtual time stands still
  // while the watchdog counts real seconds.
  auto sleeper = [] { DosSleep(1000); };
  EXPECT_DEATH(
      {
        spawn(sleeper);
        for (;;) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      },
      "watchdog: thread 1 \\(main\\) has made no platform call for 1 s; its last call was "
      "_beginthread");
  unsetenv("DORMIVUE_WATCHDOG_SECONDS");
}

// A small saver-like run: a drawing thread that polls and yields, a pacing thread
// that changes its priority, and the host waiting for both.
struct PacedRun {
  std::atomic<ULONG> stop{0};
  TID drawing = 0;
};
// The function given to DosCreateThread takes a ULONG and cannot capture, so it finds the run
// here.
PacedRun* pacedRun = nullptr;

void pacingLoop(ULONG) {
  DosSetPriority(PRTYS_THREAD, PRTYC_TIMECRITICAL, 0, 0);
  // Looked at once per turn of two 100 ms sleeps: a stop at 650 ms is seen at about 800 ms.
  while (pacedRun->stop.load() == 0) {
    DosSetPriority(PRTYS_THREAD, PRTYC_REGULAR, 0, pacedRun->drawing);
    DosSleep(100);
    DosSetPriority(PRTYS_THREAD, PRTYC_IDLETIME, 0, pacedRun->drawing);
    DosSleep(100);
  }
}

std::string runPacedScenario(const std::string& path) {
  EXPECT_TRUE(dv::resetPlatform());
  dv::setVirtualStartTime(1234);
  std::string error;
  EXPECT_TRUE(dv::openJournal(path, dv::JournalHeader{"test", "", true}, error)) << error;
  PacedRun run;
  pacedRun = &run;
  auto drawingLoop = [&run] {
    // The seed comes from the virtual clock, which starts at 1234 in both runs, so rand() gives
    // the same steps.
    srand(WinGetCurrentTime(0));
    while (run.stop.load() == 0) {
      for (int i = rand() % 40; i > 0; --i) DvCallPoint();
      DosSleep(1);
    }
  };
  run.drawing = spawn(drawingLoop, "drawing");
  TID pacing = 0;
  DvSetNextThreadRole("pacing");
  EXPECT_EQ(DosCreateThread(&pacing, pacingLoop, 0, STACK_COMMITTED, 1000), NO_ERROR);
  DosSleep(650);
  run.stop = 1;
  waitFor(pacing);
  waitFor(run.drawing);
  dv::closeJournal();
  // Cleared after both waits, since pacingLoop reads through it until it ends.
  pacedRun = nullptr;
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_F(VirtualTime, TheSameRunGivesTheSameJournal) {
  const dvtest::TemporaryFolder folder;
  const std::string path = folder.file("determinism.jsonl");
  const std::string first = runPacedScenario(path);
  const std::string second = runPacedScenario(path);
  EXPECT_EQ(first, second);
  EXPECT_NE(
      first.find("{\"t\":0.020,\"tid\":1,\"op\":\"DosCreateThread\",\"kind\":\"runtime\","
                 "\"stack\":32000,\"flags\":0,\"target\":2,\"result\":0,\"role\":\"drawing\"}"),
      std::string::npos)
      << first;
  EXPECT_NE(first.find("\"op\":\"DosCreateThread\",\"kind\":\"dos\",\"stack\":1000,\"flags\":2,"
                       "\"target\":3,\"result\":0,\"role\":\"pacing\"}"),
            std::string::npos);
  EXPECT_NE(first.find("\"tid\":3,\"op\":\"threadEnd\",\"target\":3}"), std::string::npos);
  EXPECT_NE(first.find("\"op\":\"DosSetPriority\",\"class\":\"PRTYC_IDLETIME\",\"delta\":0,"
                       "\"target\":2,\"result\":0}"),
            std::string::npos);
  // Two creations at 20 µs each put the start at 0.040 ms, and main wakes exactly 650 ms later
  // although the other threads were busy.
  EXPECT_NE(first.find("{\"t\":650.040,\"tid\":1,\"op\":\"DosSleep\",\"ms\":650,\"since\":0.040}"),
            std::string::npos);
}

}  // namespace
