// The map cycle's waits, stops and start-up failures, as the journal of a real run
// of tessmap.so in virtual time shows them.
#include <algorithm>
#include <set>

#include "journal_scene.h"
#include "saver_run_fixture.h"

namespace {

struct Pace {
  LONG speed;
  long long step, colouring, map, region;  // the three pauses and the region delay
};

// The runs of DosSleep(10) a complete map must show. Waits with nothing journalled
// between them run together: the last pause after the outlines with the first region
// delay, the pause after the first colouring with the search's first delay, or with
// the pause after the map when the search has nothing to repair.
std::vector<long long> expectedWaits(const MapScene& m, const Pace& p) {
  std::vector<long long> waits;
  auto add = [&](long long ms) {
    if (ms > 0) waits.push_back(ms);
  };
  const size_t regions = m.sites.size();
  add(p.step);
  add(p.step);
  for (size_t k = 1; k <= m.fills.size(); ++k) {
    add(p.region + (k == 1 ? p.step : 0) + (k == regions + 1 ? p.colouring : 0));
  }
  add(p.map + (m.fills.size() == regions ? p.colouring : 0));
  return waits;
}

std::vector<long long> waitLengths(const MapScene& m) {
  std::vector<long long> lengths;
  for (const Wait& w : m.waits) lengths.push_back(w.ms);
  return lengths;
}

bool drawsOnScreen(const JournalEntry& e) {
  const std::string& op = e.op();
  return op.rfind("Gpi", 0) == 0 || op == "WinFillRect";
}

}  // namespace

class CyclePace : public SaverRun, public ::testing::WithParamInterface<Pace> {};

TEST_P(CyclePace, WaitsBetweenPhasesAndBeforeEveryRegion) {
  const Pace p = GetParam();
  store(TessmapRecord{0x00010002, 1, p.speed, 20});
  runFor(40000);
  const auto all = journal();
  const auto maps = readMaps(drawingLines(all), width_, height_);
  size_t complete = 0;
  bool searched = false;
  for (const MapScene& m : maps) {
    if (!m.complete) continue;
    ++complete;
    searched = searched || m.fills.size() > m.sites.size();
    ASSERT_EQ(m.sites.size(), 20u);
    EXPECT_EQ(waitLengths(m), expectedWaits(m, p)) << "map at " << m.start;
    EXPECT_EQ(m.yields, 1) << "map at " << m.start;
    EXPECT_EQ(m.otherSleeps, 0);
    for (const Fill& f : m.fills) EXPECT_NE(f.region, 0) << "a fill traces no region";
  }
  EXPECT_GE(complete, 2u);
  if (p.speed == 4) {
    // The pause after the first colouring shows on its own only before repairs.
    EXPECT_TRUE(searched);
    for (const MapScene& m : maps) {
      if (m.complete && m.fills.size() > m.sites.size()) {
        EXPECT_EQ(waitLengths(m), (std::vector<long long>{800, 800, 800, 400, 2500}));
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Speeds, CyclePace,
                         ::testing::Values(Pace{4, 800, 400, 2500, 0},
                                           Pace{0, 1600, 800, 4500, 120},
                                           // A damaged record: the short pauses vanish.
                                           Pace{8, 0, 0, 500, 0}),
                         [](const auto& info) {
                           return "speed" + std::to_string(info.param.speed);
                         });

TEST_F(SaverRun, AStopDuringAPauseEndsWithinOneStep) {
  store(TessmapRecord{0x00010002, 1, 4, 60});
  // In the pauses after the dots, the edges and the outlines, after the first
  // colouring, after the map, and in the second map.
  const std::vector<ULONG> stopAfter = {400, 1200, 2000, 2600, 4000, 7000};
  std::vector<double> stopAt;
  for (const ULONG ms : stopAfter) {
    start();
    DosSleep(ms);
    stopAt.push_back(nowMillis());
    const uint64_t latency = stop();
    // One 10 ms step, the cycle's 1 ms yield, and the calls of the thread's end.
    EXPECT_LT(latency, 15000u) << ms;
    EXPECT_NE(stopResult_, 0u);
  }
  const auto all = journal();
  for (size_t run = 0; run < stopAfter.size(); ++run) {
    const auto lines = drawingLines(all, run);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().op(), "threadEnd") << stopAfter[run];
    const double ts = stopAt[run];
    int stepsEndingAfter = 0;
    bool inWait = false;
    for (const JournalEntry& e : lines) {
      if (e.millis() <= ts) continue;
      if (e.op() == "DosSleep" && e.number("ms") == 10) {
        ++stepsEndingAfter;
        inWait = std::atof(e.text("since").c_str()) <= ts;
        EXPECT_LE(e.millis(), ts + 10.1) << stopAfter[run];
      }
      EXPECT_FALSE(drawsOnScreen(e)) << stopAfter[run] << ": " << e.op() << " at " << e.millis();
    }
    EXPECT_EQ(stepsEndingAfter, 1) << stopAfter[run];
    EXPECT_TRUE(inWait) << "the stop at " << stopAfter[run] << " came outside a pause";
  }
}

TEST_F(SaverRun, AStopWhileColouringPaintsTheRestAtOnce) {
  store(TessmapRecord{0x00010002, 1, 0, 60});
  start();
  // Three pauses of 1600 ms, then 120 ms before each of the 60 regions.
  DosSleep(4800 + 25 * 120);
  const double ts = nowMillis();
  const uint64_t latency = stop();
  const auto all = journal();
  const auto maps = readMaps(drawingLines(all), width_, height_);
  ASSERT_EQ(maps.size(), 1u);
  const MapScene& m = maps[0];
  size_t before = 0;
  std::set<int> painted;
  for (const Fill& f : m.fills) {
    before += f.t < ts;
    painted.insert(f.region);
    if (f.t > ts + 10.1) {
      EXPECT_EQ(f.delayBefore, 0) << "region " << f.region;
    }
  }
  ASSERT_GT(before, 10u) << "the stop came before the colouring";
  ASSERT_LT(before, 50u) << "the stop came after the colouring";
  // The first colouring ran to its end, each region once, and nothing followed it.
  EXPECT_EQ(m.fills.size(), 60u);
  EXPECT_EQ(painted.size(), 60u);
  EXPECT_FALSE(painted.count(0));
  EXPECT_LE(m.waits.back().end, ts + 10.1);
  EXPECT_LT(latency, 20000u);
  EXPECT_EQ(drawingLines(all).back().op(), "threadEnd");
}

TEST_F(SaverRun, AFailedAllocationAtStartDrawsNothingAndTheStopStillCompletes) {
  store(TessmapRecord{0x00010002, 1, 4, 5});
  // The queue, a list, and the last of 26 blocks for five sites.
  const std::vector<int> failedBlock = {0, 3, 25};
  for (const int skip : failedBlock) {
    dv::injectFault(dv::Fault::allocation, 1, skip);
    runFor(1000);
    EXPECT_NE(stopResult_, 0u) << skip;
    dv::clearFaults();
  }
  runFor(1000);  // the next start draws again
  const auto all = journal();
  for (size_t run = 0; run < failedBlock.size(); ++run) {
    const auto lines = drawingLines(all, run);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().op(), "threadEnd") << failedBlock[run];
    EXPECT_LT(lines.back().millis() - lines.front().millis(), 5.0) << failedBlock[run];
    for (const JournalEntry& e : lines) {
      EXPECT_FALSE(drawsOnScreen(e)) << failedBlock[run] << ": " << e.op();
    }
  }
  const auto after = readMaps(drawingLines(all, failedBlock.size()), width_, height_);
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].sites.size(), 5u);
  EXPECT_EQ(std::count_if(all.begin(), all.end(),
                          [](const JournalEntry& e) { return e.op() == "WinDestroyWindow"; }),
            4);
}
