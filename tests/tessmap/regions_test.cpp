// Outline order and neighbour pruning on small hand-made regions.
#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#include "map_fixture.h"

using namespace tessmap;

// The directions are multiples of 45 degrees, counted counter-clockwise from east. {50, 0} and {0,
// 7} show that the length does not matter, and {0, 0}, which has no direction, must give 0. The
// base point (10, 20) is off the origin, so a use of plain coordinates instead of differences
// would show.
TEST(PseudoAngle, GrowsWithTheDirection) {
  struct Case {
    LONG dx, dy;
    double value;
  };
  const Case cases[] = {{1, 0, 0},     {1, 1, 45},   {0, 1, 90}, {-1, 0, 180},
                        {0, -1, 270},  {1, -1, 315}, {0, 0, 0},  {-1, 1, 135},
                        {-1, -1, 225}, {50, 0, 0},   {0, 7, 90}};
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(pseudoAngle(10, 20, 10 + c.dx, 20 + c.dy), c.value) << c.dx << "," << c.dy;
  }
}

// The positions come out ordered by key, and each of them exactly once: a sort that
// loses or repeats a position would still pass an order check alone.
TEST(SortByKey, OrdersPositionsByAscendingKeyAndKeepsEachOnce) {
  std::vector<std::vector<double>> cases = {
      {270, 0, 90, 90, 359.5, 180, 45, 0}, {42}, {5, 5, 5, 5, 5, 5}, {7, 6, 5, 4, 3, 2, 1, 0},
      {0, 1, 2, 3, 4, 5, 6, 7, 8},
  };
  std::vector<double> many;
  std::mt19937 random(7);
  // 256 is as many positions as a byte can number, and the remainder by 40 forces many equal keys.
  // The fixed seed repeats the same keys in each run.
  for (int i = 0; i < 256; ++i) many.push_back(static_cast<double>(random() % 40));
  cases.push_back(many);
  for (const std::vector<double>& keys : cases) {
    SCOPED_TRACE(::testing::PrintToString(keys));
    const int n = static_cast<int>(keys.size());
    for (int i = 0; i < n; ++i) {
      sortPositions[i] = static_cast<BYTE>(i);
      sortKeys[i] = keys[i];
    }
    // Both bounds are inclusive, so the single key 42 is sorted with (0, 0).
    sortByKey(0, n - 1);
    std::vector<int> seen(sortPositions, sortPositions + n);
    std::sort(seen.begin(), seen.end());
    std::vector<int> all(n);
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(seen, all);
    for (int i = 1; i < n; ++i) {
      // Keys stay where they are and only the positions move, so a key is read through its
      // position. For {270, 0, 90, 90, 359.5, 180, 45, 0} the first two positions are 1 and 7, in
      // either order since both keys are 0.
      EXPECT_LE(sortKeys[sortPositions[i - 1]], sortKeys[sortPositions[i]]) << "at " << i;
    }
  }
}

TEST_F(MapTest, OutlineOfEastNorthWestSouthCornersSortsInThatOrder) {
  useScreen(640, 480);
  handMadeMap({{}});
  sites[1] = {100, 100};
  const POINTL corners[] = {{100, 0}, {0, 100}, {100, 200}, {200, 100}};  // S, W, N, E
  for (int k = 0; k < 4; ++k) {
    vertices[k + 1] = corners[k];
    appendToList(outlines[1], static_cast<BYTE>(k + 1));
  }
  vertexCount = 4;
  orderOutline(1);
  // Seen from (100, 100), corner 4 lies at 0 degrees, 3 at 90, 2 at 180 and 1 at 270, so the order
  // in which they were appended is exactly reversed.
  EXPECT_EQ(list(outlines[1]), (std::vector<int>{4, 3, 2, 1}));
}

namespace {

// The two corners that a pair of regions shares, and whether the regions must still be neighbours
// after the pruning.
struct BorderCase {
  const char* name;
  POINTL first, second;
  bool staysNeighbour;
};

}  // namespace

TEST_F(MapTest, PruningKeepsOnlyBordersWithAnEndInsideTheScreen) {
  useScreen(640, 480);
  // Only the corners count, and they must be strictly inside: x = 0 or y = 0 is already outside.
  // One inside corner is enough, however far away the other is.
  const BorderCase cases[] = {
      {"wholly off screen", {-10, 50}, {-20, 60}, false},
      {"on the left border pels", {0, 50}, {-5, 60}, false},
      {"on the bottom border pels", {50, 0}, {60, -5}, false},
      {"at the right and top edges", {640, 50}, {50, 480}, false},
      {"through a screen corner", {-10, 5}, {5, -10}, false},
      {"one end inside", {50, 50}, {-1000, 50}, true},
      {"both ends inside", {50, 50}, {60, 70}, true},
  };
  for (const BorderCase& c : cases) {
    // Pruning changes the lists, so each case starts from a fresh pair of sites that name each
    // other. Both outlines then get both corners, which makes first to second their common border.
    handMadeMap({{2}, {1}});
    vertices[1] = c.first;
    vertices[2] = c.second;
    vertexCount = 2;
    for (BYTE s : {1, 2}) {
      appendToList(outlines[s], 1);
      appendToList(outlines[s], 2);
    }
    // Only site 1 is pruned, yet the list of site 2 is checked as well: a removal has to take the
    // link out on both sides.
    pruneNeighbours(1);
    EXPECT_EQ(!list(neighbours[1]).empty(), c.staysNeighbour) << c.name;
    EXPECT_EQ(!list(neighbours[2]).empty(), c.staysNeighbour) << c.name;
  }
}

TEST_F(MapTest, TwoNeighboursInARowAreBothRemoved) {
  useScreen(640, 480);
  // Sites 2 and 3 stand next to each other in the list of site 1 and both must go. If the walk
  // stepped on after taking out 2, it would skip 3, which has moved into its place.
  handMadeMap({{2, 3, 4}, {1, 3}, {2, 1}, {1}});
  vertices[1] = {-50, -50};  // shared by 1, 2 and 3: off screen
  vertices[2] = {100, 100};  // shared by 1 and 4 only
  vertexCount = 2;
  for (BYTE s : {1, 2, 3}) appendToList(outlines[s], 1);
  for (BYTE s : {1, 4}) appendToList(outlines[s], 2);
  pruneNeighbours(1);
  EXPECT_EQ(list(neighbours[1]), std::vector<int>{4});
  // 2 and 3 keep each other although their only common corner is off the screen, because only the
  // links of site 1 were examined.
  EXPECT_EQ(list(neighbours[2]), std::vector<int>{3});
  EXPECT_EQ(list(neighbours[3]), std::vector<int>{2});
  EXPECT_EQ(list(neighbours[4]), std::vector<int>{1});
}

TEST_F(MapTest, RandomOutlinesRunCounterClockwiseAndFrameOutlinesKeepTheirOrder) {
  useScreen(640, 480);
  allocate(60);
  std::srand(11);
  ASSERT_TRUE(scatterSites());
  triangulate();
  std::vector<std::vector<int>> frameOutlines;
  // Copied before buildRegions, so that a reordering of the frame outlines would show in the
  // comparison at the end.
  for (LONG f = siteCount + 1; f <= totalSiteCount; ++f) frameOutlines.push_back(list(outlines[f]));
  buildRegions();
  for (LONG s = 1; s <= siteCount; ++s) {
    const std::vector<int> corners = list(outlines[s]);
    for (size_t i = 1; i < corners.size(); ++i) {
      // Equal angles are allowed, as two corners may lie in the same direction from the site.
      EXPECT_LE(
          pseudoAngle(sites[s].x, sites[s].y, vertices[corners[i - 1]].x,
                      vertices[corners[i - 1]].y),
          pseudoAngle(sites[s].x, sites[s].y, vertices[corners[i]].x, vertices[corners[i]].y));
    }
  }
  for (LONG f = siteCount + 1; f <= totalSiteCount; ++f) {
    // With 60 sites, f = 61 is the first frame site and reads entry 0.
    EXPECT_EQ(list(outlines[f]), frameOutlines[f - siteCount - 1]);
  }
}
