// Paths: nothing drawn while recording, even-odd fill, boundary pels included, no
// seam between neighbours, outlines covered, figures far off the screen.
#include <random>
#include <vector>

#include "screen_fixture.h"

namespace {

class PathTest : public ScreenTest {
 protected:
  // The figure as a module draws it: a move to the last corner, then a line to
  // each corner in order.
  void recordFigure(const std::vector<POINTL>& corners) {
    GpiMove(hps, &corners.back());
    for (const POINTL& c : corners) GpiLine(hps, &c);
  }
  LONG fill(const std::vector<POINTL>& corners, LONG colour) {
    GpiSetColor(hps, colour);
    EXPECT_TRUE(GpiBeginPath(hps, 1));
    recordFigure(corners);
    EXPECT_TRUE(GpiEndPath(hps));
    return GpiFillPath(hps, 1, FPATH_ALTERNATE);
  }
  void outline(const std::vector<POINTL>& corners, LONG colour) {
    GpiSetColor(hps, colour);
    recordFigure(corners);
  }
  static PelSet box(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    PelSet pels;
    for (int32_t y = y0; y <= y1; ++y) {
      for (int32_t x = x0; x <= x1; ++x) pels.insert({x, y});
    }
    return pels;
  }
};

TEST_F(PathTest, RectangleFillIncludesItsBoundary) {
  EXPECT_EQ(fill({{2, 2}, {10, 2}, {10, 8}, {2, 8}}, CLR_RED), GPI_OK);
  EXPECT_EQ(painted(), box(2, 2, 10, 8));
}

TEST_F(PathTest, NothingIsDrawnWhileRecordingOrWithoutAFill) {
  GpiSetColor(hps, CLR_RED);
  ASSERT_TRUE(GpiBeginPath(hps, 1));
  recordFigure({{2, 2}, {10, 2}, {10, 8}});
  EXPECT_TRUE(painted().empty());
  ASSERT_TRUE(GpiEndPath(hps));
  EXPECT_TRUE(painted().empty());
}

TEST_F(PathTest, FillClearsThePathAndOutOfOrderCallsFail) {
  EXPECT_EQ(GpiFillPath(hps, 1, FPATH_ALTERNATE), GPI_ERROR);
  EXPECT_FALSE(GpiEndPath(hps));
  EXPECT_EQ(fill({{2, 2}, {6, 2}, {6, 6}}, CLR_RED), GPI_OK);
  EXPECT_EQ(GpiFillPath(hps, 1, FPATH_ALTERNATE), GPI_ERROR);
  ASSERT_TRUE(GpiBeginPath(hps, 1));
  EXPECT_FALSE(GpiBeginPath(hps, 1));
  EXPECT_TRUE(GpiEndPath(hps));
  EXPECT_EQ(GpiFillPath(hps, 1, FPATH_WINDING), GPI_ERROR);
  EXPECT_FALSE(GpiBeginPath(hps, 2));
  EXPECT_EQ(GpiFillPath(9999, 1, FPATH_ALTERNATE), GPI_ERROR);
}

// A pentagram: its inner pentagon is crossed twice and stays unfilled.
TEST_F(PathTest, SelfCrossingFigureFollowsTheAlternateRule) {
  EXPECT_EQ(fill({{20, 28}, {28, 2}, {6, 18}, {34, 18}, {12, 2}}, CLR_BLUE), GPI_OK);
  const PelSet pels = painted();
  EXPECT_FALSE(pels.count({20, 13})) << "centre";
  EXPECT_TRUE(pels.count({20, 24})) << "top tip";
  EXPECT_TRUE(pels.count({29, 17})) << "right tip";
  EXPECT_TRUE(pels.count({13, 4})) << "lower left tip";
}

TEST_F(PathTest, SeveralFiguresInOnePathFillTogether) {
  GpiSetColor(hps, CLR_CYAN);
  ASSERT_TRUE(GpiBeginPath(hps, 1));
  recordFigure({{2, 2}, {8, 2}, {8, 8}, {2, 8}});
  recordFigure({{20, 2}, {26, 2}, {26, 8}, {20, 8}});
  ASSERT_TRUE(GpiEndPath(hps));
  EXPECT_EQ(GpiFillPath(hps, 1, FPATH_ALTERNATE), GPI_OK);
  PelSet expected = box(2, 2, 8, 8);
  expected.merge(box(20, 2, 26, 8));
  EXPECT_EQ(painted(), expected);
}

TEST_F(PathTest, FillCoversAnOutlineDrawnAlongTheSameCorners) {
  const std::vector<POINTL> corners{{3, 2}, {31, 7}, {25, 27}, {9, 21}, {1, 12}};
  outline(corners, CLR_CYAN);
  ASSERT_FALSE(pelsOf(0x00FFFF).empty());
  EXPECT_EQ(fill(corners, CLR_RED), GPI_OK);
  EXPECT_TRUE(pelsOf(0x00FFFF).empty());
}

// A square cut into a fan of triangles around a random inner point: painted one by
// one in alternating colours, they must cover the whole square and nothing else.
TEST_F(PathTest, NeighbouringFiguresLeaveNoSeam) {
  std::mt19937 random(11);
  std::uniform_int_distribution<int32_t> inner(5, 24);
  std::uniform_int_distribution<int32_t> side(4, 25);
  for (int trial = 0; trial < 50; ++trial) {
    blank();
    const POINTL centre{inner(random), inner(random)};
    const std::vector<POINTL> rim{{2, 2},   {side(random), 2},  {27, 2}, {27, side(random)},
                                  {27, 27}, {side(random), 27}, {2, 27}, {2, side(random)}};
    for (size_t i = 0; i < rim.size(); ++i) {
      fill({centre, rim[i], rim[(i + 1) % rim.size()]}, i % 2 ? CLR_RED : CLR_BLUE);
    }
    ASSERT_EQ(painted(), box(2, 2, 27, 27)) << "trial " << trial;
  }
}

TEST_F(PathTest, FigureWithCornersFarOffTheScreenFillsWhatItCovers) {
  EXPECT_EQ(fill({{-900000, -700000}, {950000, -650000}, {20, 1000000}}, CLR_GREEN), GPI_OK);
  EXPECT_EQ(pelsOf(0x00FF00).size(), static_cast<size_t>(width * height));
  blank();
  // Its lower-left half only: the diagonal from far below left to far above right.
  EXPECT_EQ(fill({{-100000, -100000}, {100000, 100000}, {100000, -100000}}, CLR_GREEN), GPI_OK);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      EXPECT_EQ(dv::readPixel(x, y) != 0, x >= y) << x << "," << y;
    }
  }
}

TEST_F(PathTest, LoneMovesInAPathDrawNothing) {
  GpiSetColor(hps, CLR_RED);
  ASSERT_TRUE(GpiBeginPath(hps, 1));
  const POINTL a{5, 5}, b{9, 9};
  GpiMove(hps, &a);
  GpiMove(hps, &b);
  ASSERT_TRUE(GpiEndPath(hps));
  EXPECT_EQ(GpiFillPath(hps, 1, FPATH_ALTERNATE), GPI_OK);
  EXPECT_TRUE(painted().empty());
}

}  // namespace
