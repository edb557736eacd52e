// WinFillRect: right and top edges excluded, empty and inverted rectangles, clipping.
#include "screen_fixture.h"

namespace {

// Fills one green rectangle per case and compares the screen with the set of pels expected, so a
// missing pel fails as surely as a stray one. Each case gives the rectangle passed in and the part
// of it that should show on the 40x30 screen. The last test checks that refused calls leave the
// screen black.
struct RectCase {
  const char* name;
  RECTL rect;
  RECTL painted;  // the pels expected, as a rectangle; empty when none
};

class FillRectTest : public ScreenTest, public ::testing::WithParamInterface<RectCase> {};

TEST_P(FillRectTest, FillsExactlyTheRectangle) {
  const RectCase& c = GetParam();
  EXPECT_TRUE(WinFillRect(hps, &c.rect, CLR_GREEN));
  PelSet expected;
  // For {4, 5, 7, 8} this gives x 4 to 6 and y 5 to 7, nine pels; an all-zero rectangle gives
  // none.
  for (int32_t y = c.painted.yBottom; y < c.painted.yTop; ++y) {
    for (int32_t x = c.painted.xLeft; x < c.painted.xRight; ++x) expected.insert({x, y});
  }
  EXPECT_EQ(painted(), expected);
  // painted() accepts any colour but black, so this second look proves the pels are green.
  EXPECT_EQ(pelsOf(0x00FF00), expected);
}

// The whole-range case is 4294967295 pels wide, more than a 32-bit LONG holds, so a width computed
// in that type would overflow.
INSTANTIATE_TEST_SUITE_P(
    Cases, FillRectTest,
    ::testing::Values(RectCase{"square3x3", {4, 5, 7, 8}, {4, 5, 7, 8}},
                      RectCase{"onePel", {0, 0, 1, 1}, {0, 0, 1, 1}},
                      RectCase{"emptyWidth", {3, 3, 3, 9}, {0, 0, 0, 0}},
                      RectCase{"emptyHeight", {3, 3, 9, 3}, {0, 0, 0, 0}},
                      RectCase{"inverted", {9, 9, 3, 3}, {0, 0, 0, 0}},
                      RectCase{"clippedLowerLeft", {-10, -10, 3, 2}, {0, 0, 3, 2}},
                      RectCase{"clippedUpperRight", {38, 28, 50, 40}, {38, 28, 40, 30}},
                      RectCase{"wholeCoordinateRange",
                               {-2147483647 - 1, -2147483647 - 1, 2147483647, 2147483647},
                               {0, 0, 40, 30}},
                      RectCase{"offScreen", {40, 0, 60, 30}, {0, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScreenTest, FillRectRefusesBadArgumentsAndDrawsNothing) {
  const RECTL r{1, 1, 5, 5};
  EXPECT_FALSE(WinFillRect(hps, &r, 16));
  EXPECT_FALSE(WinFillRect(hps, &r, -3));
  EXPECT_FALSE(WinFillRect(hps, nullptr, CLR_RED));
  EXPECT_FALSE(WinFillRect(4242, &r, CLR_RED));
  EXPECT_TRUE(painted().empty());
}

}  // namespace
