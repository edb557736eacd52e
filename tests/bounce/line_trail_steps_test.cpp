// The rules of the line trail: mirrors, velocities, the ring and the colours.
#include "line_trail_steps.h"

#include <gtest/gtest.h>

#include <set>

#include "scripted_random.h"

namespace bounce {
namespace {

// Mirrored positions below follow from these sizes: 646 becomes 2 * 640 - 646 = 634, and 490
// becomes 2 * 480 - 490 = 470.
constexpr LONG W = 640;
constexpr LONG H = 480;

// One call of mirrorAtEdges: the line and velocities going in, the random values it may draw, and
// what must come out. The script holds one value for each expected reflection, so its length is
// part of the expectation.
struct MirrorCase {
  const char* what;
  POINTL start, end;
  Velocities before;
  std::initializer_list<int> draws;
  POINTL startAfter, endAfter;
  Velocities after;
};

// A reflection turns the velocity round and adds a jitter of 0 or 1, so 11 becomes -11 or -10 at a
// far edge, and -11 becomes 11 or 12 at 0. The limits differ: exactly W reflects onto itself and
// uses a draw, exactly 0 does nothing. For x = 1300 the far edge gives 1280 - 1300 = -20, which
// the near edge turns into 20, while the velocity goes 700, -700, 701.
TEST(Mirror, EachEdgeInItsOrder) {
  const MirrorCase cases[] = {
      {"right edge, jitter 0",
       {646, 100},
       {10, 10},
       {11, 11, 11, 11},
       {0},
       {634, 100},
       {10, 10},
       {-11, 11, 11, 11}},
      {"right edge, jitter 1",
       {646, 100},
       {10, 10},
       {11, 11, 11, 11},
       {1},
       {634, 100},
       {10, 10},
       {-10, 11, 11, 11}},
      {"left edge, jitter 0",
       {-6, 100},
       {10, 10},
       {-11, 11, 11, 11},
       {0},
       {6, 100},
       {10, 10},
       {11, 11, 11, 11}},
      {"left edge, jitter 1",
       {-6, 100},
       {10, 10},
       {-11, 11, 11, 11},
       {1},
       {6, 100},
       {10, 10},
       {12, 11, 11, 11}},
      {"exactly W stays on W",
       {640, 100},
       {10, 10},
       {11, 11, 11, 11},
       {0},
       {640, 100},
       {10, 10},
       {-11, 11, 11, 11}},
      {"exactly 0 is no mirror",
       {0, 0},
       {10, 10},
       {-3, -4, 11, 11},
       {},
       {0, 0},
       {10, 10},
       {-3, -4, 11, 11}},
      {"top and bottom of the end point",
       {10, 10},
       {10, 490},
       {11, 11, -5, 11},
       {1},
       {10, 10},
       {10, 470},
       {11, 11, -5, -10}},
      {"far edge sends below 0, mirrored again",
       {1300, 10},
       {10, 10},
       {700, 11, 11, 11},
       {0, 1},
       {20, 10},
       {10, 10},
       {701, 11, 11, 11}},
      {"far edges first, then 0",
       {641, 481},
       {10, -3},
       {11, 11, 11, -11},
       {1, 0, 1},
       {639, 479},
       {10, 3},
       {-10, -11, 11, 12}},
      {"a velocity of 1 can stop",
       {640, 10},
       {10, 10},
       {1, 11, 11, 11},
       {1},
       {640, 10},
       {10, 10},
       {0, 11, 11, 11}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    POINTL start = c.start;
    POINTL end = c.end;
    Velocities v = c.before;
    ScriptedRandom draw(c.draws);
    mirrorAtEdges(start, end, v, W, H, draw);
    // Comparing the count catches a draw made without a reflection, which a jitter of 0 would not
    // show in the velocities.
    EXPECT_EQ(draw.drawn(), c.draws.size());
    EXPECT_EQ(start.x, c.startAfter.x);
    EXPECT_EQ(start.y, c.startAfter.y);
    EXPECT_EQ(end.x, c.endAfter.x);
    EXPECT_EQ(end.y, c.endAfter.y);
    EXPECT_EQ(v.startDx, c.after.startDx);
    EXPECT_EQ(v.startDy, c.after.startDy);
    EXPECT_EQ(v.endDx, c.after.endDx);
    EXPECT_EQ(v.endDy, c.after.endDy);
  }
}

// The largest 32-bit value is odd, so the jitter is 1 and the velocity becomes -11 + 1 = -10. This
// relies on a default Velocities starting with startDx at 11.
TEST(Mirror, JitterIsTheLowBitOfALargeValue) {
  POINTL start{646, 10};
  POINTL end{10, 10};
  Velocities v;
  ScriptedRandom draw({2147483647});
  mirrorAtEdges(start, end, v, W, H, draw);
  EXPECT_EQ(v.startDx, -10);
}

// Supplies the ring's storage. The test framework builds a new fixture for each test, so the slots
// start zeroed and no test sees another's lines.
class Trail : public ::testing::Test {
 protected:
  // The returned trail points into the fixture's arrays, so a copy of it still writes to the same
  // slots. Members not set here keep their initial values.
  LineTrail trail(LONG lineCount) {
    LineTrail t{};
    t.lineCount = lineCount;
    t.lineStarts = starts_;
    t.lineEnds = ends_;
    return t;
  }
  POINTL starts_[maxLineCount] = {};
  POINTL ends_[maxLineCount] = {};
};

// The draws are used in the order start x, start y, end x, end y, each reduced by the screen size:
// 700 % 640 = 60, 500 % 480 = 20, 10 stays, and 1000 % 480 = 40.
TEST_F(Trail, TheFirstLineIsPlacedAtRandom) {
  LineTrail t = trail(4);
  ScriptedRandom draw({700, 500, 10, 1000});
  placeNextLine(t, W, H, draw);
  EXPECT_EQ(starts_[0].x, 60);
  EXPECT_EQ(starts_[0].y, 20);
  EXPECT_EQ(ends_[0].x, 10);
  EXPECT_EQ(ends_[0].y, 40);
  EXPECT_FALSE(t.firstLine);
  EXPECT_EQ(t.velocity.startDx, 11);
}

// The script covers the first line alone; the second comes from slot 0 plus the default velocity
// of 11, so 100 becomes 111 and 200 becomes 211. advanceSlot has to come between the two
// placements, as it selects the slot to be written.
TEST_F(Trail, EachLaterLineIsThePreviousOneMoved) {
  LineTrail t = trail(3);
  ScriptedRandom draw({100, 100, 200, 200});
  placeNextLine(t, W, H, draw);
  advanceSlot(t);
  placeNextLine(t, W, H, draw);
  EXPECT_EQ(starts_[1].x, 111);
  EXPECT_EQ(starts_[1].y, 111);
  EXPECT_EQ(ends_[1].x, 211);
  EXPECT_EQ(ends_[1].y, 211);
}

// With one slot the ring wraps at once, so the second placement reads and overwrites the same
// element, and the line must still move by 11.
TEST_F(Trail, ASingleLineIsItsOwnPredecessor) {
  LineTrail t = trail(1);
  ScriptedRandom draw({100, 100, 200, 200});
  placeNextLine(t, W, H, draw);
  advanceSlot(t);
  EXPECT_TRUE(t.ringFull);
  EXPECT_EQ(t.slot, 0);
  placeNextLine(t, W, H, draw);
  EXPECT_EQ(starts_[0].x, 111);
  EXPECT_EQ(ends_[0].y, 211);
}

// The checks come before each advance: slots 0, 1 and 2 are seen with the ring not yet full, and
// the third advance wraps to 0 and sets ringFull.
TEST_F(Trail, TheRingFillsAfterLineCountLines) {
  LineTrail t = trail(3);
  for (int frame = 1; frame <= 3; ++frame) {
    EXPECT_FALSE(t.ringFull) << frame;
    EXPECT_EQ(t.slot, frame - 1);
    advanceSlot(t);
  }
  EXPECT_TRUE(t.ringFull);
  EXPECT_EQ(t.slot, 0);  // frame 4 erases the first line
}

// The capacity is held between 1 and 100, with both limits and their neighbours 0 and 101 tried.
TEST(RingCapacity, ADamagedLineCountNeverSizesTheRing) {
  const struct {
    LONG stored, used;
  } cases[] = {{0, 1}, {-5, 1}, {1, 1}, {32, 32}, {100, 100}, {101, 100}, {INT32_MAX, 100}};
  for (const auto& c : cases) EXPECT_EQ(ringCapacity(c.stored), c.used) << c.stored;
}

TEST(LineColour, ThirteenColoursEachFromOneValue) {
  const LONG taken[17] = {
      CLR_WHITE,  0, 0, CLR_BLUE,     CLR_RED,     CLR_PINK,     CLR_GREEN,     CLR_CYAN,
      CLR_YELLOW, 0, 0, CLR_DARKBLUE, CLR_DARKRED, CLR_DARKPINK, CLR_DARKGREEN, CLR_DARKCYAN,
      CLR_BROWN};
  const std::set<int> rejected = {1, 2, 9, 10};
  std::set<LONG> colours;
  for (int v = 0; v < 17; ++v) {
    // Adding 17 * 1000 leaves the remainder by 17 unchanged, so both values must choose the same
    // colour. The second scripted value, 3, is used when the first is rejected and gives CLR_BLUE.
    for (const int r : {v, v + 17 * 1000}) {
      ScriptedRandom draw({r, 3});
      const LONG colour = pickLineColour(draw);
      if (rejected.count(v) != 0) {
        EXPECT_EQ(colour, CLR_BLUE) << v;  // drawn again
        EXPECT_EQ(draw.drawn(), 2u);
      } else {
        EXPECT_EQ(colour, taken[v]) << v;
        EXPECT_EQ(draw.drawn(), 1u);
        colours.insert(colour);
      }
    }
  }
  // Seventeen remainders less the four rejected ones leave 13, so this also proves that no two
  // accepted values share a colour.
  EXPECT_EQ(colours.size(), 13u);
  for (const LONG never : {CLR_BLACK, CLR_BACKGROUND, CLR_NEUTRAL, CLR_DARKGRAY, CLR_PALEGRAY}) {
    EXPECT_EQ(colours.count(never), 0u) << never;
  }
}

// Nine lines in runs of 3 need two new colours after the red one, yet three draws: 3 gives blue, 9
// is refused, and 5 gives pink.
TEST_F(Trail, EveryColourServesExactlyOneRun) {
  LineTrail t = trail(5);
  t.lineColour = CLR_RED;
  // Runs of 3: the first colour comes from the start, then one draw every third line.
  ScriptedRandom draw({3, 9, 5});
  std::vector<LONG> colours;
  for (int line = 0; line < 9; ++line) colours.push_back(nextLineColour(t, 3, draw));
  const std::vector<LONG> expected = {CLR_RED,  CLR_RED,  CLR_RED,  CLR_BLUE, CLR_BLUE,
                                      CLR_BLUE, CLR_PINK, CLR_PINK, CLR_PINK};
  // 9 is rejected and drawn again.
  EXPECT_EQ(colours, expected);
  EXPECT_EQ(draw.drawn(), 3u);
}

// The shortest run still uses the starting colour for one line before drawing, so four calls take
// three values: 3, 4 and 5 give blue, red and pink.
TEST_F(Trail, AColourRunOfOneChangesEveryLine) {
  LineTrail t = trail(5);
  ScriptedRandom draw({3, 4, 5});
  EXPECT_EQ(nextLineColour(t, 1, draw), CLR_WHITE);  // the colour picked at the start
  EXPECT_EQ(nextLineColour(t, 1, draw), CLR_BLUE);
  EXPECT_EQ(nextLineColour(t, 1, draw), CLR_RED);
  EXPECT_EQ(nextLineColour(t, 1, draw), CLR_PINK);
}

}  // namespace
}  // namespace bounce
