// Lines: which pels, both end points, thick lines, erasing by redrawing, far clipping.
#include <cstdlib>
#include <random>
#include <vector>

#include "dormivue/host/screen.h"
#include "screen_fixture.h"

namespace {

// The exact pels a line must cover, end points included.
struct LineCase {
  POINTL from, to;
  PelSet pels;
};

class LineExactTest : public ScreenTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(LineExactTest, DrawsExactlyThesePelsInEitherDirection) {
  const LineCase& c = GetParam();
  line(c.from, c.to);
  EXPECT_EQ(painted(), c.pels);
  // Without clearing, pels from the first drawing would hide any that the reversed one misses.
  blank();
  line(c.to, c.from);
  EXPECT_EQ(painted(), c.pels);
}

// The two shallow and steep cases fix the choice on ties. From {0, 0} to {4, 2} the ideal y at x 1
// is 0.5 and at x 3 is 1.5; the higher pel is taken both times, whichever end the line starts
// from.
INSTANTIATE_TEST_SUITE_P(
    Conventions, LineExactTest,
    ::testing::Values(LineCase{{3, 3}, {3, 3}, {{3, 3}}},
                      LineCase{{1, 2}, {4, 2}, {{1, 2}, {2, 2}, {3, 2}, {4, 2}}},
                      LineCase{{5, 1}, {5, 4}, {{5, 1}, {5, 2}, {5, 3}, {5, 4}}},
                      LineCase{{1, 1}, {4, 4}, {{1, 1}, {2, 2}, {3, 3}, {4, 4}}},
                      LineCase{{1, 4}, {4, 1}, {{1, 4}, {2, 3}, {3, 2}, {4, 1}}},
                      LineCase{{0, 0}, {4, 2}, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
                      LineCase{{0, 0}, {2, 4}, {{0, 0}, {1, 1}, {1, 2}, {2, 3}, {2, 4}}},
                      // Clipped on both sides: only the on-screen row remains.
                      LineCase{{-5, 0}, {44, 0}, [] {
                                 PelSet row;
                                 for (int32_t x = 0; x < 40; ++x) row.insert({x, 0});
                                 return row;
                               }()}));

// Every pel of the line lies within half a pel of the ideal line, measured along the
// minor axis, with exactly one pel per step of the major axis and no gaps.
void expectBresenhamShape(const PelSet& pels, POINTL a, POINTL b) {
  // Coordinates may span the full 32-bit range, so their difference needs 64 bits, and the
  // products below need 128.
  const int64_t dx = int64_t{b.x} - a.x;
  const int64_t dy = int64_t{b.y} - a.y;
  const bool xMajor = std::llabs(dx) >= std::llabs(dy);
  const int64_t du = xMajor ? std::llabs(dx) : std::llabs(dy);
  std::set<int32_t> majors;
  for (const auto& [x, y] : pels) {
    // Distance along the minor axis times du: |dv*(u-u0) - du'*(v-v0)| <= du/2.
    const __int128 cross = __int128{dx} * (int64_t{y} - a.y) - __int128{dy} * (int64_t{x} - a.x);
    // Doubling both sides avoids a fraction. For {0, 0} to {4, 2}, pel {1, 1} gives 4 * 1 - 2 * 1
    // = 2, and 2 * 2 <= 4 just holds: exactly half a pel away.
    EXPECT_TRUE(2 * (cross < 0 ? -cross : cross) <= du) << x << "," << y;
    EXPECT_TRUE(majors.insert(xMajor ? x : y).second) << "two pels on one step";
  }
  // rbegin and begin may not be dereferenced on an empty set. An empty result passes here, so
  // callers that expect pels must check for them.
  if (majors.empty()) return;
  // The steps are distinct, so they have no gap exactly when their number equals the span. End
  // points are not checked, because clipped lines come through here as well.
  EXPECT_EQ(static_cast<int64_t>(*majors.rbegin() - *majors.begin() + 1),
            static_cast<int64_t>(majors.size()))
      << "gap in the line";
}

TEST_F(ScreenTest, LinesInEveryOctantKeepTheirShapeAndEndPoints) {
  const POINTL centre{20, 15};
  // One end per octant, each 13 pels away on one axis and 4 on the other, so every line has 14
  // pels.
  const std::vector<POINTL> ends{{33, 19}, {24, 28}, {16, 28}, {7, 19},
                                 {7, 11},  {16, 2},  {24, 2},  {33, 11}};
  for (const POINTL end : ends) {
    blank();
    line(centre, end);
    const PelSet pels = painted();
    EXPECT_TRUE(pels.count({centre.x, centre.y}));
    EXPECT_TRUE(pels.count({end.x, end.y}));
    EXPECT_EQ(
        pels.size(),
        static_cast<size_t>(std::max(std::abs(end.x - centre.x), std::abs(end.y - centre.y)) + 1));
    expectBresenhamShape(pels, centre, end);
  }
}

// The second pel goes one up for a mostly horizontal line and one to the right for a mostly
// vertical one. An exact diagonal counts as horizontal, so {1, 1} gains {1, 2}.
TEST_F(ScreenTest, ThickLineAddsTheNeighbourOnTheMinorAxis) {
  ASSERT_TRUE(GpiSetLineWidth(hps, LINEWIDTH_THICK));
  line({2, 2}, {6, 2});
  EXPECT_EQ(
      painted(),
      (PelSet{{2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2}, {2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}}));
  blank();
  line({8, 9}, {8, 6});
  EXPECT_EQ(painted(), (PelSet{{8, 6}, {8, 7}, {8, 8}, {8, 9}, {9, 6}, {9, 7}, {9, 8}, {9, 9}}));
  blank();
  line({1, 1}, {3, 3});
  EXPECT_EQ(painted(), (PelSet{{1, 1}, {2, 2}, {3, 3}, {1, 2}, {2, 3}, {3, 4}}));
}

// Clipping has to allow for the added row: rejecting the line because y -1 is off the screen would
// lose the visible neighbours at y 0.
TEST_F(ScreenTest, ThickLineShowsItsNeighbourRowWhenTheLineItselfIsOffScreen) {
  ASSERT_TRUE(GpiSetLineWidth(hps, LINEWIDTH_THICK));
  line({0, -1}, {5, -1});
  EXPECT_EQ(painted(), (PelSet{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}));
}

TEST_F(ScreenTest, WidthsAboveNormalCountAsThickAndNegativeIsRefused) {
  EXPECT_TRUE(GpiSetLineWidth(hps, LINEWIDTH_NORMAL + 1));
  // A line of one pel has no direction and is treated as horizontal, so its neighbour lies above
  // it.
  line({2, 2}, {2, 2});
  EXPECT_EQ(painted(), (PelSet{{2, 2}, {2, 3}}));
  EXPECT_FALSE(GpiSetLineWidth(hps, -1));
  EXPECT_TRUE(GpiSetLineWidth(hps, LINEWIDTH_NORMAL));
  blank();
  line({2, 2}, {2, 2});
  EXPECT_EQ(painted(), (PelSet{{2, 2}}));
}

// Random lines, some reaching far off the screen, drawn in colour and then redrawn
// in black from the other end: nothing may be left.
TEST_F(ScreenTest, RedrawingInBlackFromTheOtherEndErasesEveryLine) {
  // The seed is fixed, so a failing pair of points comes up again on the next run.
  std::mt19937 random(7);
  std::uniform_int_distribution<int32_t> near(-20, 60);
  std::uniform_int_distribution<int32_t> far(-1000000, 1000000);
  for (const LONG width : {LINEWIDTH_NORMAL, LINEWIDTH_THICK}) {
    GpiSetLineWidth(hps, width);
    for (int trial = 0; trial < 300; ++trial) {
      // Every third trial sends the second point up to a million pels away; the first stays near
      // the 40 x 30 screen so that many lines still cross it.
      const bool reachFar = trial % 3 == 0;
      const POINTL a{near(random), near(random)};
      const POINTL b =
          reachFar ? POINTL{far(random), far(random)} : POINTL{near(random), near(random)};
      line(a, b, CLR_YELLOW);
      line(b, a, CLR_BLACK);
      // No trial blanks the screen first: each must leave it empty, and stopping at the first
      // failure keeps leftovers from spoiling later trials.
      ASSERT_TRUE(painted().empty()) << a.x << "," << a.y << " - " << b.x << "," << b.y;
    }
  }
}

// A line clipped by a small screen covers the pels that the same line, translated
// onto a screen large enough to hold it whole, covers in the matching window.
TEST_F(ScreenTest, ClippedLineMatchesTheUnclippedOne) {
  // Each passes through the small screen.
  const std::vector<std::pair<POINTL, POINTL>> lines{
      {{-2900, -1570}, {2940, 1600}}, {{-2990, 12}, {2995, 20}},      {{17, -2980}, {25, 2990}},
      {{-2950, 2980}, {2950, -2920}}, {{-2999, -2995}, {2999, 3010}}, {{-2, 2901}, {39, -2899}}};
  // The large screen holds every line whole once moved by offset.
  constexpr int32_t offset = 3000;
  for (const auto& [a, b] : lines) {
    // Needed in every round, since the resize at the end of the previous one repaints the desktop.
    blank();
    line(a, b);
    const PelSet small = painted();
    // Two empty sets would compare equal and prove nothing.
    ASSERT_FALSE(small.empty());

    // The large screen is 6040 x 6030. The outermost coordinates, -2999 and 3010, move to 1 and
    // 6010, so nothing is clipped there.
    ASSERT_TRUE(dv::setScreenSize(2 * offset + width, 2 * offset + height));
    line({a.x + offset, a.y + offset}, {b.x + offset, b.y + offset});
    PelSet window;
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        // Looks for the line's white instead of any colour, because the resize has put the desktop
        // behind it. Subtracting the offset gives the small screen's coordinates.
        if (dv::readPixel(x + offset, y + offset) == 0xFFFFFF) window.insert({x, y});
      }
    }
    EXPECT_EQ(small, window) << a.x << "," << a.y << " - " << b.x << "," << b.y;
    // Restores the size the fixture's helpers and the next round rely on.
    ASSERT_TRUE(dv::setScreenSize(width, height));
  }
}

TEST_F(ScreenTest, LinesToTheEdgesOfTheCoordinateRangeKeepTheirShape) {
  // The second and third lines span 4294967295 pels on one axis, which overflows 32-bit
  // differences. The lowest value is written as -2147483647 - 1 because 2147483648 does not fit an
  // int.
  const std::vector<std::pair<POINTL, POINTL>> lines{{{20, 15}, {2147483647, 2147483000}},
                                                     {{-2147483647 - 1, 15}, {2147483647, 16}},
                                                     {{5, -2147483647 - 1}, {30, 2147483647}},
                                                     {{-1000000, -999990}, {1000000, 1000010}}};
  for (const auto& [a, b] : lines) {
    blank();
    line(a, b);
    const PelSet pels = painted();
    EXPECT_FALSE(pels.empty());
    expectBresenhamShape(pels, a, b);
    // Erasing from the other end shows that clipping picks the same pels in both directions even
    // at this length.
    line(b, a, CLR_BLACK);
    EXPECT_TRUE(painted().empty());
  }
}

TEST_F(ScreenTest, LineContinuesFromTheCurrentPosition) {
  line({1, 1}, {3, 1});
  const POINTL next{3, 3};
  // GpiLine leaves the current position at its end point, so this one starts from {3, 1} without a
  // move.
  EXPECT_EQ(GpiLine(hps, &next), GPI_OK);
  EXPECT_EQ(painted(), (PelSet{{1, 1}, {2, 1}, {3, 1}, {3, 2}, {3, 3}}));
}

TEST_F(ScreenTest, CallsOnAnUnknownSpaceOrWithBadArgumentsFail) {
  const POINTL p{1, 1};
  EXPECT_EQ(GpiLine(9999, &p), GPI_ERROR);
  EXPECT_FALSE(GpiMove(9999, &p));
  EXPECT_FALSE(GpiSetColor(9999, CLR_RED));
  EXPECT_FALSE(GpiMove(hps, nullptr));
  EXPECT_EQ(GpiLine(hps, nullptr), GPI_ERROR);
  // Colour indexes run from -2 to 15; 16 and -3 are the nearest values outside.
  EXPECT_FALSE(GpiSetColor(hps, 16));
  EXPECT_FALSE(GpiSetColor(hps, -3));
  EXPECT_FALSE(GpiSetLineType(hps, 3));
  EXPECT_TRUE(GpiSetLineType(hps, LINETYPE_DEFAULT));
  // None of the refused calls may have drawn anything.
  EXPECT_TRUE(painted().empty());
}

TEST_F(ScreenTest, NewSpaceDrawsWhiteFromTheOrigin) {
  // No move and no colour are set first, so the result shows the starting state of a space.
  const POINTL to{2, 0};
  EXPECT_EQ(GpiLine(hps, &to), GPI_OK);
  EXPECT_EQ(pelsOf(0xFFFFFF), (PelSet{{0, 0}, {1, 0}, {2, 0}}));
}

}  // namespace
