// The Caromel drawing thread as the journal shows it.
#include <gtest/gtest.h>

#include "module_fixture.h"

namespace {

struct Line {
  LONG colour;
  POINTL from, to;
};

// One pass of the drawing loop as frames() rebuilds it. erase holds a line only when erased is
// true; a frame that drew nothing keeps the zeroed line, whose colour 0 is CLR_BACKGROUND.
struct Frame {
  bool erased = false;
  Line erase{};
  Line line{};
  std::vector<ULONG> sleeps;
};

// runWith has to come first in a test: it fills the three fields at the bottom, and frames() works
// from ops_ alone. Each test then asserts that there are enough calls or frames before it indexes
// into them.
class LineTrail : public ModuleTest {
 protected:
  // version, enabled, speed, lineCount, colourRun, blankFirst
  void runWith(std::vector<uint32_t> record, ULONG millis, ULONG pacing = 0) {
    store("Caromel", words(record));
    load("bounce");
    call(SAVER_QUERY_NAME, nullptr);
    openJournal();
    ASSERT_NE(runFor(millis, pacing), 0u);
    journal_ = closeAndReadJournal();
    drawing_ = threadOfRole(journal_, "drawing");
    // Keeping one thread matters because sleeps of other threads would split frames in the wrong
    // place. threadEnd is an entry without a call behind it, so it is dropped too.
    ops_ = only(journal_, [this](const JournalEntry& e) {
      return e.number("tid") == drawing_ && e.op() != "threadEnd";
    });
  }

  // Splits the drawing thread's calls into frames, each ending with its sleeps.
  std::vector<Frame> frames() const {
    std::vector<Frame> result;
    Frame current;
    LONG colour = 0;
    POINTL at{};
    bool sawLine = false;
    for (const auto& e : ops_) {
      if (e.op() == "GpiSetColor") {
        // A colour set after at least one sleep opens the next frame. The switch from black to the
        // line colour inside a frame has no sleep before it, so both lines stay together.
        if (!current.sleeps.empty()) {
          result.push_back(current);
          current = Frame{};
          sawLine = false;
        }
        colour = static_cast<LONG>(e.number("colour"));
      } else if (e.op() == "GpiMove") {
        // Position and colour live outside the frame, since the presentation space keeps them from
        // one call to the next.
        at = {static_cast<LONG>(e.number("x")), static_cast<LONG>(e.number("y"))};
      } else if (e.op() == "GpiLine") {
        const Line l{
            colour, at, {static_cast<LONG>(e.number("x")), static_cast<LONG>(e.number("y"))}};
        // Black before any other line is the erasure. Black after a line is recorded as the line
        // itself, which lets the colour test notice it.
        if (colour == CLR_BLACK && !sawLine) {
          current.erased = true;
          current.erase = l;
        } else {
          current.line = l;
          sawLine = true;
        }
      } else if (e.op() == "DosSleep") {
        current.sleeps.push_back(static_cast<ULONG>(e.number("ms")));
      }
    }
    return result;  // the last, unfinished frame is left out
  }

  std::vector<JournalEntry> journal_;
  std::vector<JournalEntry> ops_;
  long long drawing_ = 0;
};

bool sameLine(const Line& a, const Line& b) {
  return a.from.x == b.from.x && a.from.y == b.from.y && a.to.x == b.to.x && a.to.y == b.to.y;
}

TEST_F(LineTrail, StartsWithThickLinesOverTheDesktop) {
  runWith({0x00010002, 1, 2, 32, 10, 0}, 300);
  ASSERT_FALSE(ops_.empty());
  EXPECT_EQ(ops_[0].op(), "GpiSetLineWidth");
  EXPECT_EQ(ops_[0].number("width"), LINEWIDTH_THICK);
  EXPECT_TRUE(only(ops_, [](const JournalEntry& e) { return e.op() == "WinFillRect"; }).empty());
}

TEST_F(LineTrail, BlankFirstFillsTheScreenBlackBeforeTheFirstLine) {
  runWith({0x00010002, 1, 2, 32, 10, 1}, 300);
  const auto fills = only(ops_, [](const JournalEntry& e) { return e.op() == "WinFillRect"; });
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0].number("xLeft"), 0);
  EXPECT_EQ(fills[0].number("yBottom"), 0);
  EXPECT_EQ(fills[0].number("xRight"), screenWidth);
  EXPECT_EQ(fills[0].number("yTop"), screenHeight);
  EXPECT_EQ(fills[0].number("colour"), CLR_BLACK);
  // Journal order is call order, so walking up to the fill is enough to show that no line came
  // earlier.
  for (const auto& e : ops_) {
    if (e.op() == "GpiLine") FAIL() << "a line before the fill";
    if (e.op() == "WinFillRect") break;
  }
}

TEST_F(LineTrail, TheOldestLineIsErasedOnceTheRingIsFull) {
  runWith({0x00010002, 1, 2, 3, 10, 0}, 600);
  const auto f = frames();
  ASSERT_GE(f.size(), 8u);
  for (size_t k = 0; k < f.size(); ++k) {
    SCOPED_TRACE(k);
    // With a ring of 3, frames 0 to 2 only draw. Frame 3 erases the line of frame 0, and frame 7
    // that of frame 4.
    EXPECT_EQ(f[k].erased, k >= 3);
    if (k >= 3) {
      EXPECT_TRUE(sameLine(f[k].erase, f[k - 3].line));
    }
    for (const POINTL& p : {f[k].line.from, f[k].line.to}) {
      EXPECT_GE(p.x, 0);
      EXPECT_LE(p.x, screenWidth);
      EXPECT_GE(p.y, 0);
      EXPECT_LE(p.y, screenHeight);
    }
  }
}

TEST_F(LineTrail, ColoursChangeOnlyBetweenRuns) {
  // Five lines in runs of three, so that the ring and the runs are out of step. Each frame sleeps
  // 1 + 10 ms at speed 3, which leaves ample room for 30 frames in 1500 ms.
  runWith({0x00010002, 1, 3, 5, 3, 0}, 1500);
  const auto f = frames();
  ASSERT_GE(f.size(), 30u);
  for (size_t k = 0; k < f.size(); ++k) {
    const LONG c = f[k].line.colour;
    EXPECT_NE(c, CLR_BLACK);
    EXPECT_NE(c, CLR_BACKGROUND);
    EXPECT_NE(c, CLR_NEUTRAL);
    EXPECT_NE(c, CLR_DARKGRAY);
    EXPECT_NE(c, CLR_PALEGRAY);
    EXPECT_GE(c, CLR_WHITE);
    EXPECT_LE(c, CLR_BROWN);
    // Frames 0, 3, 6 start a run and are not compared, so two runs may share a colour and k - 1
    // never goes below 0.
    if (k % 3 != 0) {
      EXPECT_EQ(c, f[k - 1].line.colour) << k;
    }
  }
}

TEST_F(LineTrail, TheSpeedSetsTheWaitAfterTheYield) {
  // The second wait is 70 - 20 * speed milliseconds. At speed 4 it reaches zero and the call
  // disappears, and 9 behaves like 4.
  const struct {
    uint32_t speed;
    std::vector<ULONG> sleeps;
  } cases[] = {{0, {1, 70}}, {1, {1, 50}}, {2, {1, 30}}, {3, {1, 10}}, {4, {1}}, {9, {1}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.speed);
    runWith({0x00010002, 1, c.speed, 32, 10, 0}, 300);
    const auto f = frames();
    ASSERT_GE(f.size(), 2u);
    for (const auto& frame : f) EXPECT_EQ(frame.sleeps, c.sleeps);
    // runWith loads the module afresh for each speed, so the previous one has to go first.
    unload();
  }
}

TEST_F(LineTrail, ADamagedLineCountStillDraws) {
  runWith({0x00010002, 1, 2, 0, 10, 0}, 300);
  const auto f = frames();
  ASSERT_GE(f.size(), 3u);
  EXPECT_FALSE(f[0].erased);
  EXPECT_TRUE(f[1].erased);  // a ring of one line
  EXPECT_TRUE(sameLine(f[1].erase, f[0].line));
}

}  // namespace
