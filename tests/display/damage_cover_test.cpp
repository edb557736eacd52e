// Boxes around many small changed areas, as a compositor is told them: every area is
// covered, far clusters stay apart, and the boxes' region keeps to few rectangles.
#include "display/damage_cover.h"

#include <gtest/gtest.h>

#include <vector>

#include "pel_areas.h"

namespace {

using dvtest::covered;
using dvtest::pelsOf;
using host::display::bandedRectangles;
using host::display::coverWithBandedRectangles;
using host::display::coverWithBoxes;
using host::display::PelArea;

TEST(DamageCover, FewBoxesThatCoverEveryAreaAndKeepFarClustersApart) {
  // Two diagonal lines of small areas far apart, as a line trail leaves them.
  std::vector<PelArea> areas;
  for (int32_t i = 0; i < 40; ++i) {
    areas.push_back({100 + 4 * i, 50 + 4 * i, 4, 4});
    areas.push_back({1500 - 4 * i, 900 - 4 * i, 8, 4});
  }
  areas.push_back({7, 7, 0, 5});  // empty: dropped
  const auto boxes = coverWithBoxes(areas, 6);
  EXPECT_EQ(boxes.size(), 6u);
  for (const PelArea& a : areas) {
    if (a.columns > 0) {
      EXPECT_TRUE(covered(boxes, a)) << a.left << "," << a.top;
    }
  }
  // One box around both lines would hold 1.3 million pels; a box a line, 50,000.
  EXPECT_LT(pelsOf(boxes), 50'000);
  // Few enough already: as they are.
  const std::vector<PelArea> few{{0, 0, 4, 4}, {500, 500, 4, 4}};
  EXPECT_EQ(coverWithBoxes(few, 2), few);
  EXPECT_EQ(coverWithBoxes(few, 1), (std::vector<PelArea>{{0, 0, 504, 504}}));
}

TEST(DamageCover, RectanglesCountedAsABandedRegionHoldsThem) {
  struct Case {
    const char* what;
    std::vector<PelArea> boxes;
    size_t rectangles;
  };
  const Case cases[] = {
      {"none", {}, 0},
      {"an empty box", {{5, 5, 0, 4}}, 0},
      {"one box", {{0, 0, 10, 10}}, 1},
      {"side by side in the same rows", {{0, 0, 10, 10}, {20, 0, 10, 10}}, 2},
      {"touching in the same rows: one span", {{0, 0, 10, 10}, {10, 0, 10, 10}}, 1},
      {"stacked with the same columns: one band", {{0, 0, 10, 10}, {0, 10, 10, 5}}, 1},
      {"the same columns with rows between", {{0, 0, 10, 10}, {0, 12, 10, 5}}, 2},
      {"one inside the other", {{0, 0, 10, 10}, {2, 2, 4, 4}}, 1},
      // Rows 0-5 hold the first, 5-10 both, 10-15 the second.
      {"overlapping in part of their rows", {{0, 0, 10, 10}, {20, 5, 10, 10}}, 4},
  };
  for (const Case& c : cases) EXPECT_EQ(bandedRectangles(c.boxes), c.rectangles) << c.what;
}

TEST(DamageCover, BoxesWhoseRowsCutEachOtherAreJoinedUntilTheRegionIsFewRectangles) {
  // A staircase: each box shares half its rows with the next, so twenty boxes would
  // band into some forty rectangles.
  std::vector<PelArea> areas;
  for (int32_t i = 0; i < 30; ++i) areas.push_back({60 * i, 4 * i, 4, 8});
  ASSERT_GT(bandedRectangles(coverWithBoxes(areas, 20)), 20u);
  const auto boxes = coverWithBandedRectangles(areas, 20);
  EXPECT_LE(bandedRectangles(boxes), 20u);
  for (const PelArea& a : areas) EXPECT_TRUE(covered(boxes, a)) << a.left << "," << a.top;
  // Their bounding box holds 1740 x 124 = 215,760 pels.
  EXPECT_LT(pelsOf(boxes), 100'000);
}

}  // namespace
