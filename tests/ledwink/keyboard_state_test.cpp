// The keyboard state around a run: what was on comes back, failed reads are never
// set as the keyboard state, and the stop waits no longer than one step.
#include <array>

#include "ledwink_fixture.h"

namespace {

using Table = std::array<BYTE, 256>;

Table readTable() {
  Table table{};
  EXPECT_TRUE(WinSetKeyboardStateTable(HWND_DESKTOP, table.data(), FALSE));
  return table;
}

// Num Lock on and an unrelated key held down, as the system table before the saver.
Table setStartTable() {
  Table table{};
  table[VK_NUMLOCK] = 0x01;
  table[0x20] = 0x80;
  EXPECT_TRUE(WinSetKeyboardStateTable(HWND_DESKTOP, table.data(), TRUE));
  dv::setSimulatedLights(dv::LightState{false, false, true});
  return table;
}

TEST_F(Ledwink, LightsOnBeforeTheStartAreOffWhileItRunsAndBackAfterTheStop) {
  const Table before = setStartTable();
  store(LedwinkRecord{0x00010002, 1, 4, 3});
  runFor(2000, false);

  const auto timeline = dv::keyboardTimeline();
  ASSERT_GE(timeline.size(), 4u);
  EXPECT_EQ(lightsName(timeline.front().lights), "-");
  EXPECT_EQ(lightsName(timeline.back().lights), "N");
  EXPECT_EQ(lightsName(dv::currentLights()), "N");
  EXPECT_EQ(readTable(), before);
}

TEST_F(Ledwink, UnknownPatternBlinksNothingOnABlackScreenAndStopsPromptly) {
  struct Case {
    LONG speed;
    uint64_t stopBoundMicros;  // DosSleep(1) and the frame delay, and the calls
  };
  for (const Case& c : {Case{4, 1100}, Case{0, 71100}}) {
    SCOPED_TRACE(c.speed);
    setStartTable();
    store(LedwinkRecord{0x00010002, 1, c.speed, 7});
    start(false);
    DosSleep(1000);
    EXPECT_LE(stop(), c.stopBoundMicros);
    const auto timeline = dv::keyboardTimeline();
    ASSERT_EQ(timeline.size(), 2u);  // lights out at the start, back at the end
    EXPECT_EQ(lightsName(timeline[0].lights), "-");
    EXPECT_EQ(lightsName(timeline[1].lights), "N");
    // The module stays loaded: the next pass reads the same stored record.
  }
  const auto fills = journalOps("WinFillRect");
  ASSERT_FALSE(fills.empty());
  for (const std::string& fill : fills) {
    EXPECT_NE(fill.find("\"colour\":-1"), std::string::npos) << fill;
    EXPECT_NE(fill.find("\"xLeft\":0,\"yBottom\":0"), std::string::npos) << fill;
  }
}

TEST_F(Ledwink, FailedReadsBeepAndNoUnreadTableIsEverSet) {
  struct Case {
    const char* name;
    int count;
    int skip;
    size_t beeps;
    bool blinks;
  };
  const Case cases[] = {{"first read fails", 1, 0, 1, true},
                        {"second read fails", 1, 1, 1, true},
                        {"both reads fail", 2, 0, 2, false}};
  size_t beepsSoFar = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Table before = setStartTable();
    store(LedwinkRecord{0x00010002, 1, 4, 2});
    dv::injectFault(dv::Fault::keyboardRead, c.count, c.skip);
    runFor(1000, false);
    dv::clearFaults();

    const auto timeline = dv::keyboardTimeline();
    if (c.blinks) {
      ASSERT_GE(timeline.size(), 3u);
      EXPECT_EQ(lightsName(timeline.front().lights), "-");
      // The table set at the end is the state as read, not the one that failed.
      EXPECT_EQ(lightsName(timeline.back().lights), "N");
    } else {
      EXPECT_TRUE(timeline.empty());
    }
    EXPECT_EQ(lightsName(dv::currentLights()), "N");
    EXPECT_EQ(readTable(), before);
    beepsSoFar += c.beeps;
  }
  const auto beeps = journalOps("DosBeep");
  EXPECT_EQ(beeps.size(), beepsSoFar);
  for (const std::string& beep : beeps) {
    EXPECT_NE(beep.find("\"frequency\":500"), std::string::npos) << beep;
    EXPECT_NE(beep.find("\"ms\":150"), std::string::npos) << beep;
  }
}

TEST_F(Ledwink, StopWaitsAtMostOneStepOfWalkingOneAtTheSlowestSpeed) {
  struct Case {
    bool pacing;
    uint64_t atLeastMicros, atMostMicros;
  };
  // 420 ms lit, DosSleep(1), 70 ms frame delay; with pacing, up to 100 ms more
  // for the pacing thread to end before the drawing thread is told to stop.
  for (const Case& c : {Case{false, 480000, 491200}, Case{true, 480000, 591200}}) {
    SCOPED_TRACE(c.pacing ? "pacing" : "no pacing");
    store(LedwinkRecord{0x00010002, 1, 0, 3});
    start(c.pacing);
    DosSleep(1500);
    waitForLightOn();
    const uint64_t latency = stop();
    EXPECT_GE(latency, c.atLeastMicros);
    EXPECT_LE(latency, c.atMostMicros);
    EXPECT_EQ(lightsName(dv::currentLights()), "-");
  }
}

}  // namespace
