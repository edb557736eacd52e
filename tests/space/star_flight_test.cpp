// The Astrevo drawing thread as the journal shows it.
#include <gtest/gtest.h>

#include "module_fixture.h"

namespace {

// Runs the space module for a set time and judges its drawing thread by the journal, not by the
// screen. runWith() stores the settings, loads and runs the module, and keeps that thread's fills
// and sleeps in ops_; frames() then cuts them at the sleeps into one list of fills per frame. A
// test must call runWith() first, since ops_ is empty until then.
struct Fill {
  RECTL rect;
  LONG colour;
};

bool sameRect(const RECTL& a, const RECTL& b) {
  return a.xLeft == b.xLeft && a.yBottom == b.yBottom && a.xRight == b.xRight && a.yTop == b.yTop;
}

class StarFlight : public ModuleTest {
 protected:
  // version, enabled, speed, starCount
  void runWith(std::vector<uint32_t> record, ULONG millis) {
    store("Astrevo", words(record));
    load("space");
    call(SAVER_QUERY_NAME, nullptr);
    openJournal();
    ASSERT_NE(runFor(millis, 0), 0u);
    const auto journal = closeAndReadJournal();
    const long long drawing = threadOfRole(journal, "drawing");
    ops_ = only(journal, [drawing](const JournalEntry& e) {
      // Sleeps of other threads must stay out, because frames() takes each sleep as the end of a
      // frame.
      return e.number("tid") == drawing && (e.op() == "WinFillRect" || e.op() == "DosSleep");
    });
  }

  // The fills of every finished frame; the screen's blanking is left out.
  std::vector<std::vector<Fill>> frames() const {
    std::vector<std::vector<Fill>> result;
    std::vector<Fill> current;
    for (size_t i = 1; i < ops_.size(); ++i) {
      const auto& e = ops_[i];
      if (e.op() == "DosSleep") {
        // When a second sleep follows at once, nothing has been collected and no empty frame is
        // added. Fills after the last sleep belong to a frame cut off by the stop and are dropped.
        if (!current.empty()) result.push_back(current);
        current.clear();
        continue;
      }
      current.push_back(
          Fill{{static_cast<LONG>(e.number("xLeft")), static_cast<LONG>(e.number("yBottom")),
                static_cast<LONG>(e.number("xRight")), static_cast<LONG>(e.number("yTop"))},
               static_cast<LONG>(e.number("colour"))});
    }
    return result;
  }

  static bool inLaunchBox(const Fill& f) {
    // The bounds are the middle tenth of a 640x480 screen, and a star just launched is one pel in
    // size.
    return f.colour == CLR_WHITE && f.rect.xLeft >= 288 && f.rect.xLeft <= 351 &&
           f.rect.yBottom >= 216 && f.rect.yBottom <= 263 && f.rect.xRight == f.rect.xLeft + 1 &&
           f.rect.yTop == f.rect.yBottom + 1;
  }

  std::vector<JournalEntry> ops_;
};

TEST_F(StarFlight, BlanksTheScreenFirst) {
  runWith({0x00010002, 1, 4, 32}, 100);
  ASSERT_FALSE(ops_.empty());
  EXPECT_EQ(ops_[0].op(), "WinFillRect");
  EXPECT_EQ(ops_[0].number("xLeft"), 0);
  EXPECT_EQ(ops_[0].number("yBottom"), 0);
  EXPECT_EQ(ops_[0].number("xRight"), screenWidth);
  EXPECT_EQ(ops_[0].number("yTop"), screenHeight);
  EXPECT_EQ(ops_[0].number("colour"), CLR_BLACK);
}

// Follows every star from frame to frame: a launch, then for each moving star in index
// order its erase where it was drawn last and its drawing.
TEST_F(StarFlight, StarsAreLaunchedThenMovedInIndexOrder) {
  constexpr LONG count = 6;
  runWith({0x00010002, 1, 4, count}, 400);
  const auto f = frames();
  ASSERT_GE(f.size(), 100u);
  std::vector<RECTL> lastDrawn(count);
  for (size_t n = 0; n < f.size(); ++n) {
    SCOPED_TRACE(n);
    const auto& fills = f[n];
    const bool startPhase = n < static_cast<size_t>(count);
    // Frame 0 moves one star, frame 1 two, and so on until all are flying.
    const LONG moving = startPhase ? static_cast<LONG>(n) + 1 : count;
    // Each moving star adds an erase and a drawing, so an odd number of fills means a launch: with
    // six stars, 12 without and 13 with one.
    const bool launched = fills.size() % 2 == 1;
    ASSERT_EQ(fills.size(), static_cast<size_t>(2 * moving + (launched ? 1 : 0)));
    if (startPhase) {
      ASSERT_TRUE(launched);
    }
    size_t i = 0;
    LONG relaunched = -1;
    if (launched) {
      EXPECT_TRUE(inLaunchBox(fills[0]));
      // In the start phase the newest star; later the one whose erase lies on the
      // launch point.
      relaunched = startPhase ? moving - 1 : -1;
      for (LONG k = 0; k < moving && relaunched == -1; ++k) {
        // A relaunched star is erased at its new launch point, so its erase has the same rectangle
        // as the launch fill.
        if (sameRect(fills[1 + 2 * k].rect, fills[0].rect)) relaunched = k;
      }
      ASSERT_NE(relaunched, -1);
      EXPECT_TRUE(sameRect(fills[1 + 2 * relaunched].rect, fills[0].rect));
      i = 1;
    }
    for (LONG k = 0; k < moving; ++k, i += 2) {
      EXPECT_EQ(fills[i].colour, CLR_BLACK);
      EXPECT_EQ(fills[i + 1].colour, CLR_WHITE);
      // The relaunched star's erase does not lie where it was last drawn; it was compared with the
      // launch fill above.
      if (k != relaunched) {
        EXPECT_TRUE(sameRect(fills[i].rect, lastDrawn[k])) << "star " << k;
      }
      lastDrawn[k] = fills[i + 1].rect;
    }
  }
}

TEST_F(StarFlight, StarsLeaveTheScreenAndComeBackOneAFrame) {
  runWith({0x00010002, 1, 4, 50}, 1000);
  const auto f = frames();
  ASSERT_GE(f.size(), 200u);
  size_t launches = 0;
  // The first 50 frames launch one star each. From then on 50 stars give 100 fills, and a 101st is
  // a relaunch.
  for (size_t n = 50; n < f.size(); ++n) {
    ASSERT_GE(f[n].size(), 100u);
    ASSERT_LE(f[n].size(), 101u);
    if (f[n].size() == 101) ++launches;
  }
  EXPECT_GT(launches, 10u);
}

TEST_F(StarFlight, ADamagedStarCountFliesOneStar) {
  runWith({0x00010002, 1, 4, 0}, 100);
  const auto f = frames();
  ASSERT_GE(f.size(), 2u);
  // One star gives three fills in the first frame: launch, erase and drawing. Later frames have
  // two, or three with a relaunch.
  EXPECT_EQ(f[0].size(), 3u);
  for (size_t n = 1; n < f.size(); ++n) EXPECT_LE(f[n].size(), 3u);
}

TEST_F(StarFlight, TheSpeedWaitFollowsTheYield) {
  runWith({0x00010002, 1, 0, 32}, 500);
  const auto sleeps = only(ops_, [](const JournalEntry& e) { return e.op() == "DosSleep"; });
  ASSERT_GE(sleeps.size(), 4u);
  for (size_t i = 0; i < sleeps.size(); ++i) {
    // With speed 0 the sleeps alternate: even entries are the 1 ms yield, odd ones the 70 ms wait.
    EXPECT_EQ(sleeps[i].number("ms"), i % 2 == 0 ? 1 : 70) << i;
  }
}

}  // namespace
