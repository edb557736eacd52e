// What a presenter learns of the screen's changes: the dirty tiles (4 x 4 pels) and the
// change notice.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <ostream>
#include <vector>

#include "dormivue/host/screen.h"
#include "screen_fixture.h"

// Stands outside the unnamed namespace because std::vector's comparison finds it by
// argument-dependent lookup, which searches the namespace of RECTL itself.
bool operator==(const RECTL& a, const RECTL& b) {
  return a.xLeft == b.xLeft && a.yBottom == b.yBottom && a.xRight == b.xRight && a.yTop == b.yTop;
}
// GoogleTest finds this by the same lookup and uses it to print rectangles in failure messages.
void PrintTo(const RECTL& r, std::ostream* out) {
  *out << "{" << r.xLeft << ", " << r.yBottom << ", " << r.xRight << ", " << r.yTop << "}";
}

namespace {

constexpr int32_t tile = 4;

// The tile edge at or above v, but not past the screen's edge.
int32_t tileEdgeAbove(int32_t v, int32_t limit) {
  // Rounds up to a multiple of the tile: 5 gives (5 + 3) / 4 * 4 = 8. On a screen 30 high, 29
  // would give 32 and is cut to 30.
  return std::min((v + tile - 1) / tile * tile, limit);
}

int64_t area(const RECTL& r) {
  // The width is widened before the multiplication, so the product is computed in 64 bits.
  return int64_t{r.xRight - r.xLeft} * (r.yTop - r.yBottom);
}

// Rectangles are half open: the left and bottom edges belong to them, the right and top edges do
// not.
bool inside(const std::vector<RECTL>& rects, int32_t x, int32_t y) {
  return std::any_of(rects.begin(), rects.end(), [&](const RECTL& r) {
    return x >= r.xLeft && x < r.xRight && y >= r.yBottom && y < r.yTop;
  });
}

// The line stays within the tile at the origin. The fill covers x 35 to 37 and y 26 to 28, which
// touches two tiles each way; these must come back as the single rectangle {32, 24, 40, 30}.
TEST_F(ScreenTest, FarApartDrawsMarkOnlyTheirOwnTiles) {
  line({0, 0}, {3, 2});
  const RECTL corner{35, 26, 38, 29};
  WinFillRect(hps, &corner, CLR_RED);
  const std::vector<RECTL> dirty = dv::takeDirtyRects();
  ASSERT_EQ(dirty.size(), 2u);
  EXPECT_EQ(dirty[0], (RECTL{0, 0, tile, tile}));
  EXPECT_EQ(dirty[1], (RECTL{35 / tile * tile, 26 / tile * tile, width, height}))
      << "clipped to the screen";
  // Taking the rectangles also clears them, so a second call finds nothing.
  EXPECT_TRUE(dv::takeDirtyRects().empty());
}

TEST_F(ScreenTest, RunsThatRepeatRowAfterRowBecomeOneRectangle) {
  const RECTL all{0, 0, width, height};
  WinFillRect(hps, &all, CLR_BLUE);
  EXPECT_EQ(dv::takeDirtyRects(), std::vector<RECTL>{all});

  // Two columns of tiles, the left one a row shorter: the right one stays whole.
  const RECTL left{0, 0, 5, 10};
  // Columns of unequal height cannot share rectangles row by row. The left fill widens to {0, 0,
  // 8, 12} and the right one to {32, 0, 36, 30}.
  const RECTL right{33, 0, 34, 30};
  WinFillRect(hps, &left, CLR_RED);
  WinFillRect(hps, &right, CLR_RED);
  EXPECT_EQ(dv::takeDirtyRects(),
            (std::vector<RECTL>{{0, 0, tileEdgeAbove(5, width), tileEdgeAbove(10, height)},
                                {33 / tile * tile, 0, tileEdgeAbove(34, width), height}}));
}

TEST_F(ScreenTest, DrawsOffTheScreenLeaveNothingDirty) {
  line({-50, -50}, {-10, -20});
  const RECTL off{50, 50, 60, 60};
  WinFillRect(hps, &off, CLR_RED);
  EXPECT_TRUE(dv::takeDirtyRects().empty());
}

TEST_F(ScreenTest, ResizeRepaintsTheDesktopAndMakesItAllDirty) {
  ASSERT_TRUE(dv::setScreenSize(64, 48));
  EXPECT_EQ(dv::screenWidth(), 64);
  EXPECT_EQ(dv::screenHeight(), 48);
  EXPECT_EQ(dv::takeDirtyRects(), std::vector<RECTL>{(RECTL{0, 0, 64, 48})});
  // A pel that is not black shows that the desktop was painted at the new size, not merely that
  // memory was allocated for it.
  EXPECT_NE(dv::readPixel(32, 24), 0u);
}

// Every pel a drawing changes lies in what takeDirtyRects answers, whatever is drawn
// and however far off the screen its corners lie; the answer stays on the screen and
// its rectangles never overlap.
TEST_F(ScreenTest, EveryChangedPelIsInTheDirtyArea) {
  // Neither side is a multiple of 4 (203 = 50 * 4 + 3, 117 = 29 * 4 + 1), so the tiles at the
  // right and top edges are partial and the clipping is exercised.
  constexpr int32_t w = 203;
  constexpr int32_t h = 117;
  ASSERT_TRUE(dv::setScreenSize(w, h));
  // A fixed seed repeats the same figures on every run, so a reported trial number can be
  // reproduced with the same library.
  std::srand(7);
  // Ranges from -size to 2 * size - 1, for 203 from -203 to 405, so about two corners in three lie
  // off the screen along each axis.
  auto coordinate = [](int32_t size) { return std::rand() % (3 * size) - size; };
  dv::Picture before;
  dv::Picture after;
  for (int trial = 0; trial < 300; ++trial) {
    // Drops what the previous trial left, so that the rectangles taken after the drawing belong to
    // this trial alone.
    dv::takeDirtyRects();
    dv::copyScreen(before);
    GpiSetColor(hps, 1 + trial % 15);
    GpiSetLineWidth(hps, trial % 2 ? LINEWIDTH_THICK : 0);
    const POINTL a{coordinate(w), coordinate(h)};
    const POINTL b{coordinate(w), coordinate(h)};
    const POINTL c{coordinate(w), coordinate(h)};
    switch (trial % 3) {
      case 0:
        GpiMove(hps, &a);
        GpiLine(hps, &b);
        break;
      case 1: {
        // The corners are random, so they are sorted to give left <= right and bottom <= top;
        // equal coordinates leave an empty rectangle, which is a valid case here.
        const RECTL r{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x),
                      std::max(a.y, b.y)};
        WinFillRect(hps, &r, 1 + trial % 15);
        break;
      }
      default:
        GpiBeginPath(hps, 1);
        GpiMove(hps, &a);
        GpiLine(hps, &b);
        GpiLine(hps, &c);
        GpiLine(hps, &a);
        GpiEndPath(hps);
        GpiFillPath(hps, 1, FPATH_ALTERNATE);
        break;
    }
    const std::vector<RECTL> dirty = dv::takeDirtyRects();
    dv::copyScreen(after);
    for (int32_t top = 0; top < h; ++top) {
      for (int32_t x = 0; x < w; ++x) {
        // Picture rows run from the top down while rectangles count y from the bottom up, hence h
        // - 1 - top below: row 0 is y 116.
        const size_t at = static_cast<size_t>(top) * w + x;
        if (before.rgb[at] == after.rgb[at]) continue;
        ASSERT_TRUE(inside(dirty, x, h - 1 - top)) << "trial " << trial << " pel " << x;
      }
    }
    for (size_t i = 0; i < dirty.size(); ++i) {
      const RECTL& r = dirty[i];
      ASSERT_TRUE(r.xLeft >= 0 && r.yBottom >= 0 && r.xRight <= w && r.yTop <= h);
      for (size_t j = i + 1; j < dirty.size(); ++j) {
        const RECTL& o = dirty[j];
        // Two rectangles overlap only if their ranges cross on both axes; the strict comparisons
        // let them share an edge.
        ASSERT_FALSE(r.xLeft < o.xRight && o.xLeft < r.xRight && r.yBottom < o.yTop &&
                     o.yBottom < r.yTop)
            << "trial " << trial;
      }
    }
  }
}

// A long diagonal marks a band of tiles along itself, not its bounding box, so that
// presenting it copies about as many pels as it changed.
TEST_F(ScreenTest, ADiagonalMarksABandNotItsBoundingBox) {
  ASSERT_TRUE(dv::setScreenSize(640, 640));
  // The resize has marked the whole screen dirty, which would swamp the band being measured.
  dv::takeDirtyRects();
  GpiSetLineWidth(hps, LINEWIDTH_THICK);
  line({3, 5}, {630, 600});
  int64_t marked = 0;
  for (const RECTL& r : dv::takeDirtyRects()) marked += area(r);
  const int64_t tilesAlong = 640 / tile;
  // At most three tiles for each of the 160 columns: 3 * 160 * 16 = 7680 pels, against 409600 for
  // the whole screen.
  EXPECT_LE(marked, 3 * tilesAlong * tile * tile);
  // The line runs from x 3 to x 630, tile columns 0 to 157. One tile in each of these 158 columns
  // is the least that can hold it: 158 * 16 = 2528 pels.
  EXPECT_GE(marked, tilesAlong * tile * tile - 2 * tile * tile);
}

TEST_F(ScreenTest, TheChangeNoticeComesOncePerCleanToDirty) {
  std::atomic<int> notices{0};
  dv::setScreenChangeNotifier([&] { ++notices; });
  line({1, 1}, {5, 5});
  line({20, 20}, {25, 21});
  EXPECT_EQ(notices.load(), 1);
  // Makes the screen clean again; without this the later line at {30, 2} would add to an area
  // already dirty and give no second notice.
  dv::takeDirtyRects();
  line({-9, -9}, {-5, -5});
  EXPECT_EQ(notices.load(), 1) << "nothing on the screen changed";
  line({30, 2}, {31, 2});
  EXPECT_EQ(notices.load(), 2);
  // The notifier refers to a local variable, so it has to be removed before the test returns.
  dv::setScreenChangeNotifier(nullptr);
  // Clean again, so the next line would raise a notice if a notifier were still set.
  dv::takeDirtyRects();
  line({1, 1}, {5, 5});
  EXPECT_EQ(notices.load(), 2);
}

}  // namespace
