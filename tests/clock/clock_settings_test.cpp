// Clock settings, WinGetCurrentTime, DosBeep, and when mode switches are allowed.
#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "dormivue/host/clock.h"
#include "dormivue/host/journal.h"
#include "dormivue/host/sound.h"
#include "platform_thread.h"
#include "temporary_folder.h"
#include "virtual_time_fixture.h"

namespace {

// Checks how the host clock is set, read and reset, what DosBeep does to it, and what a sleep
// observer is told. The VirtualTime tests compare exact microseconds, since time there moves by
// sleeps, beeps and call costs, not by the machine's speed; the RealTime tests allow ranges where
// the machine's own delays enter. Each real test switches the mode first and then resets, and both
// steps need every other platform thread to have ended.
TEST_F(VirtualTime, CurrentTimeIsStartPlusElapsedModuloTwoToThe32) {
  dv::setVirtualStartTime(0xFFFFFF00u);  // 256 ms before the counter wraps
  EXPECT_EQ(dv::virtualStartTime(), 0xFFFFFF00u);
  EXPECT_EQ(WinGetCurrentTime(0), 0xFFFFFF00u);
  DosSleep(1000);
  // A reading is in whole milliseconds, so the few 20 µs calls do not show: 0xFFFFFF00 is 256
  // short of the wrap, and 1000 ms later the counter stands at 744.
  EXPECT_EQ(WinGetCurrentTime(0), 1000u - 256u);
}

TEST_F(VirtualTime, ModeSwitchAndResetAreRefusedWhileAnotherThreadLives) {
  std::atomic<bool> stop{false};
  auto poller = [&stop] {
    while (!stop.load()) DosSleep(10);
  };
  const TID t = spawn(poller);
  EXPECT_FALSE(dv::setClockMode(dv::ClockMode::real));
  EXPECT_FALSE(dv::resetPlatform());
  EXPECT_EQ(dv::liveThreads(), (std::vector<TID>{1, t}));
  // Without this the wait below would never return; the poller looks at it after each 10 ms sleep.
  stop = true;
  ASSERT_EQ(waitFor(t), NO_ERROR);
  EXPECT_EQ(dv::liveThreads(), std::vector<TID>{1});
  EXPECT_TRUE(dv::resetPlatform());
  EXPECT_EQ(dv::currentThreadId(), 1u);
  EXPECT_EQ(dv::elapsedMicros(), 0u);
}

TEST_F(VirtualTime, ResetForgetsEndedThreadsAndRestartsTheNumbering) {
  auto quick = [] {};
  const TID first = spawn(quick);
  EXPECT_EQ(first, 2u);
  DosSleep(1);  // lets it end, unjoined
  ASSERT_TRUE(dv::resetPlatform());
  TID gone = first;
  EXPECT_EQ(DosWaitThread(&gone, DCWW_NOWAIT), ERROR_INVALID_THREADID);
  const TID second = spawn(quick);
  EXPECT_EQ(second, 2u);
  EXPECT_EQ(waitFor(second), NO_ERROR);
}

TEST_F(VirtualTime, BeepLastsItsLengthCallsTheSinkAndIsJournalled) {
  std::vector<std::pair<uint32_t, uint32_t>> tones;
  // The sink holds a reference to tones, so it is taken out again before the test returns.
  dv::setToneSink([&tones](uint32_t frequency, uint32_t ms) { tones.emplace_back(frequency, ms); });
  const dvtest::TemporaryFolder folder;
  const std::string path = folder.file("beep.jsonl");
  std::string error;
  ASSERT_TRUE(dv::openJournal(path, {}, error)) << error;
  EXPECT_EQ(DosBeep(500, 150), NO_ERROR);
  // The beep costs its length and nothing more: 150 ms is 150000 µs, with no 20 µs call on top.
  EXPECT_EQ(dv::elapsedMicros(), 150000u);
  EXPECT_EQ(DosBeep(5, 150), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(DosBeep(40000, 150), ERROR_INVALID_PARAMETER);
  dv::closeJournal();
  dv::setToneSink(nullptr);
  EXPECT_EQ(tones, (std::vector<std::pair<uint32_t, uint32_t>>{{500, 150}}));
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("{\"t\":150.000,\"tid\":1,\"op\":\"DosBeep\",\"frequency\":500,"
                            "\"ms\":150,\"since\":0.000}"),
            std::string::npos)
      << text.str();
}

// The benchmarks count frames by it instead of a journal.
struct ObservedSleep {
  TID tid;
  ULONG milliseconds;
  uint64_t entered;
  uint64_t returned;
  bool operator==(const ObservedSleep&) const = default;
};
// At namespace scope, so the observer reaches it without a capture; it outlives a test, hence the
// clear() before use.
std::vector<ObservedSleep> observedSleeps;

TEST_F(VirtualTime, TheSleepObserverSeesEverySleepWithItsLength) {
  observedSleeps.clear();
  dv::setSleepObserver([](TID tid, ULONG ms, uint64_t entered, uint64_t returned) {
    observedSleeps.push_back({tid, ms, entered, returned});
  });
  DosSleep(5);
  DosSleep(0);
  dv::setSleepObserver(nullptr);
  DosSleep(7);
  // With a 20 µs call the yield is both entered and left at 5020: its cost is charged before the
  // entry time is taken.
  const uint64_t yielded = 5000 + dv::callCostMicros();  // DosSleep(0) costs a call
  const std::vector<ObservedSleep> expected{{1, 5, 0, 5000}, {1, 0, yielded, yielded}};
  EXPECT_EQ(observedSleeps, expected);
}

TEST(RealTime, ClockRunsFromTheStartAndSleepsReturn) {
  ASSERT_TRUE(dv::setClockMode(dv::ClockMode::real));
  ASSERT_TRUE(dv::resetPlatform());
  EXPECT_EQ(dv::clockMode(), dv::ClockMode::real);
  const uint32_t start = dv::virtualStartTime();
  EXPECT_EQ(DosSleep(0), NO_ERROR);
  EXPECT_EQ(DosSleep(2), NO_ERROR);
  EXPECT_GE(dv::elapsedMicros(), 2000u);
  const uint32_t sinceStart = WinGetCurrentTime(0) - start;
  EXPECT_GE(sinceStart, 2u);
  // elapsedMicros is read after the time above, so it cannot be behind; the extra 1 allows for
  // values cut to whole milliseconds.
  EXPECT_LE(sinceStart, dv::elapsedMicros() / 1000 + 1);
}

// A run that must repeat a module's random figures: the first reading is the start time
// however late it comes, and a mode switch gives the system's clock back.
TEST(RealTime, AStartTimeIsTheFirstReadingAndCountsOnFromIt) {
  ASSERT_TRUE(dv::setClockMode(dv::ClockMode::real));
  ASSERT_TRUE(dv::resetPlatform());
  dv::setRealStartTime(4242);
  DosSleep(5);
  EXPECT_EQ(dv::virtualStartTime(), 4242u);
  // 4242 and not 4247: the 5 ms slept before the first reading do not count.
  EXPECT_EQ(WinGetCurrentTime(0), 4242u);
  DosSleep(20);
  const uint32_t later = WinGetCurrentTime(0);
  EXPECT_GE(later, 4242u + 20u);
  EXPECT_LT(later, 4242u + 20u + 10'000u);
  // Choosing the mode that is already set still counts as a switch and drops the start time.
  ASSERT_TRUE(dv::setClockMode(dv::ClockMode::real));
  EXPECT_NE(dv::virtualStartTime(), 4242u);
  EXPECT_LT(WinGetCurrentTime(0) - dv::virtualStartTime(), 10'000u);
}

// A real sleep is woken early by the lateness its thread has learnt; however that
// estimate moves, no sleep may end before its length.
TEST(RealTime, NoSleepEndsBeforeItsLength) {
  ASSERT_TRUE(dv::setClockMode(dv::ClockMode::real));
  ASSERT_TRUE(dv::resetPlatform());
  // Mixed lengths make an estimate learnt on one length serve another, such as 1 ms straight after
  // thirty sleeps of 20 ms.
  for (const ULONG milliseconds : {1u, 1u, 5u, 1u, 20u, 1u, 2u}) {
    for (int k = 0; k < 30; ++k) {
      const auto entry = std::chrono::steady_clock::now();
      DosSleep(milliseconds);
      const auto slept = std::chrono::steady_clock::now() - entry;
      ASSERT_GE(slept, std::chrono::milliseconds(milliseconds))
          << milliseconds << " ms, sleep " << k;
    }
  }
}

TEST(RealTime, FirstCallerIsRegisteredAsThreadOne) {
  ASSERT_TRUE(dv::setClockMode(dv::ClockMode::real));
  ASSERT_TRUE(dv::resetPlatform());
  EXPECT_EQ(dv::currentThreadId(), 1u);
  std::atomic<TID> other{0};
  // A plain std::thread: in real mode its platform call registers it, and join() ensures it has
  // exited before the identifiers are checked.
  std::thread([&other] {
    DvCallPoint();
    other = dv::currentThreadId();
  }).join();
  EXPECT_EQ(other.load(), 2u);
  // The registered OS thread is forgotten when it exits.
  EXPECT_EQ(dv::liveThreads(), std::vector<TID>{1});
}

}  // namespace
