// The triangulation against facts that do not come from its own steps: the empty
// circle of every triangle, exact in integers, and the shape of the lists.
#include <set>
#include <tuple>

#include "map_fixture.h"

using namespace tessmap;

namespace {

using Triangle = std::tuple<int, int, int>;
// The hook triangleFound is a plain function and carries no state, so the running test points this
// at its own set first.
std::set<Triangle>* foundTriangles = nullptr;

void collectTriangle(BYTE a, BYTE b, BYTE c) {
  int v[3] = {a, b, c};
  // Sorting makes 7-3-5 and 5-7-3 the same triangle, whichever side it was found from.
  std::sort(v, v + 3);
  foundTriangles->insert({v[0], v[1], v[2]});
}

// Twice the signed area of the triangle: positive when a, b, c turn counter-clockwise, 0 when they
// lie on one line. (0,0), (1,0), (0,1) gives 1.
__int128 orientation(const POINTL& a, const POINTL& b, const POINTL& c) {
  return static_cast<__int128>(b.x - a.x) * (c.y - a.y) -
         static_cast<__int128>(b.y - a.y) * (c.x - a.x);
}

// Positive when d lies strictly inside the circle through a, b, c (counter-clockwise).
__int128 inCircle(const POINTL& a, const POINTL& b, const POINTL& c, const POINTL& d) {
  // d is moved to the origin, and the sign of the determinant then tells the side. For (0,0),
  // (2,0), (0,2), the centre (1,1) gives 4 + 4 + 0 = 8, inside; (2,2) gives 16 + 16 - 32 = 0, on
  // the circle. Terms grow with the fourth power of the distances, and frame sites are thousands
  // of pels away.
  const __int128 adx = a.x - d.x, ady = a.y - d.y;
  const __int128 bdx = b.x - d.x, bdy = b.y - d.y;
  const __int128 cdx = c.x - d.x, cdy = c.y - d.y;
  const __int128 al = adx * adx + ady * ady;
  const __int128 bl = bdx * bdx + bdy * bdy;
  const __int128 cl = cdx * cdx + cdy * cdy;
  return adx * (bdy * cl - bl * cdy) - ady * (bdx * cl - bl * cdx) + al * (bdx * cdy - bdy * cdx);
}

struct MapCase {
  LONG points;
  LONG width;
  LONG height;
};

class RandomMapTest : public MapTest, public ::testing::WithParamInterface<MapCase> {};

}  // namespace

TEST_P(RandomMapTest, TrianglesHaveEmptyCircumcirclesAndListsAreConsistent) {
  const MapCase m = GetParam();
  useScreen(m.width, m.height);
  allocate(m.points);
  std::set<Triangle> triangles;
  // Both have to be set before triangulate, which reports its triangles through the hook. The
  // fixture's tear-down clears the hook again.
  foundTriangles = &triangles;
  triangleFound = collectTriangle;
  for (unsigned seed = 1; seed <= 12; ++seed) {
    triangles.clear();
    std::srand(seed);
    blackScreen();
    ASSERT_TRUE(scatterSites());
    triangulate();
    // An empty queue shows that every pair was worked off, and no drop shows that none was lost on
    // the way.
    EXPECT_EQ(edgeQueue.count, 0u);
    EXPECT_EQ(edgeQueue.dropped, 0u);
    ASSERT_FALSE(triangles.empty());
    for (const auto& [i, j, k] : triangles) {
      POINTL a = sites[i], b = sites[j], c = sites[k];
      const __int128 turn = orientation(a, b, c);
      ASSERT_NE(turn, 0) << "collinear triangle " << i << " " << j << " " << k;
      // The sign of inCircle is only right for counter-clockwise corners; swapping two of them
      // turns a clockwise triangle round.
      if (turn < 0) std::swap(b, c);
      for (LONG s = 1; s <= totalSiteCount; ++s) {
        if (s == i || s == j || s == k) continue;
        // 0 is accepted, as several sites may lie on one circle. The frame sites are tested along
        // with the others.
        ASSERT_LE(inCircle(a, b, c, sites[s]), 0) << "site " << s << " inside the circle of " << i
                                                  << " " << j << " " << k << ", seed " << seed;
      }
    }
    buildRegions();
    for (LONG s = 1; s <= siteCount; ++s) {
      EXPECT_FALSE(list(outlines[s]).empty()) << "site " << s;
      for (int t : list(neighbours[s])) {
        EXPECT_LE(t, siteCount) << "frame site in the list of " << s;
        // Pruning must leave the links symmetric: if s lists t, t lists s.
        EXPECT_TRUE(listHolds(neighbours[t], static_cast<BYTE>(s))) << s << " and " << t;
      }
    }
    for (LONG f = siteCount + 1; f <= totalSiteCount; ++f) EXPECT_TRUE(list(neighbours[f]).empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, RandomMapTest,
                         ::testing::Values(MapCase{5, 640, 480}, MapCase{60, 640, 480},
                                           MapCase{125, 640, 480}, MapCase{60, 64, 48},
                                           MapCase{125, 1920, 1080}, MapCase{125, 5200, 600},
                                           MapCase{5, 12, 9}));

TEST_F(MapTest, SitesLieInsideTheBorderAsWhiteDotsWithFrameSitesAround) {
  useScreen(640, 480);
  allocate(125);
  std::srand(7);
  ASSERT_TRUE(scatterSites());
  for (LONG s = 1; s <= siteCount; ++s) {
    const POINTL p = sites[s];
    // The border pels are 0 and 639, 0 and 479. A dot covers one pel on each side of its site, so
    // these limits also keep all of it on the screen.
    EXPECT_TRUE(p.x >= 1 && p.x <= 638 && p.y >= 1 && p.y <= 478);
    for (LONG dy = -1; dy <= 1; ++dy) {
      for (LONG dx = -1; dx <= 1; ++dx) EXPECT_EQ(dv::readPixel(p.x + dx, p.y + dy), 0xFFFFFFu);
    }
    for (LONG t = 1; t < s; ++t) {
      // Sites two pels apart in one direction are allowed: their dots may overlap at an edge, but
      // neither covers the other's centre.
      EXPECT_FALSE(std::abs(p.x - sites[t].x) < 2 && std::abs(p.y - sites[t].y) < 2);
    }
  }
  // Bottom, right, top, left, numbered on from the last random site: 126 to 129 after 125 sites.
  const POINTL frameSites[] = {{320, -5000}, {5000, 240}, {320, 5000}, {-5000, 240}};
  for (int f = 0; f < 4; ++f) {
    EXPECT_EQ(sites[126 + f].x, frameSites[f].x);
    EXPECT_EQ(sites[126 + f].y, frameSites[f].y);
  }
}

TEST_F(MapTest, FrameSitesStandFarEnoughOutsideAWideScreen) {
  useScreen(5200, 300);
  allocate(5);
  std::srand(1);
  ASSERT_TRUE(scatterSites());
  // Twice the longer side, 2 * 5200 = 10400, exceeds the usual 5000. Sites 6 and 7 are the bottom
  // and the right one.
  EXPECT_EQ(sites[6].y, -10400);
  EXPECT_EQ(sites[7].x, 10400);
}

TEST_F(MapTest, ScreensWithoutRoomDrawNoMap) {
  // On a width of 2 both columns belong to the border, so not even one dot fits.
  useScreen(2, 100);
  allocate(5);
  EXPECT_FALSE(scatterSites());
  useScreen(3, 3);  // one pel between the border pels: room for one dot only
  allocate(5);
  std::srand(1);
  EXPECT_FALSE(scatterSites());
}

TEST_F(MapTest, AStopEndsTheSearchForRoomAtOnce) {
  useScreen(3, 3);
  allocate(5);
  // Set after useScreen, which clears the request. Five dots cannot fit here, so only the stop can
  // end the search early.
  frame::frameState.stopRequested = 1;
  EXPECT_FALSE(scatterSites());
}

TEST_F(MapTest, QueueStartsWithTheFrameSidesCounterClockwise) {
  useScreen(640, 480);
  allocate(60);
  startTriangulation();
  std::vector<int> bytes;
  BYTE a = 0, b = 0;
  while (takePair(a, b)) {
    bytes.push_back(a);
    bytes.push_back(b);
  }
  // With 60 sites the frame sites are 61 to 64. Each pair begins where the one before it ended,
  // and the last returns to 61.
  EXPECT_EQ(bytes, (std::vector<int>{61, 62, 62, 63, 63, 64, 64, 61}));
}

TEST_F(MapTest, ThirdSitePicksTheWidestAngleAndTheLowerNumberOnATie) {
  useScreen(640, 480);
  allocate(5);
  placeFrameSites();
  // scatterSites is not called here, so the lists are emptied by hand; findThirdSite appends to
  // the outlines and needs their ending zero.
  for (LONG s = 0; s <= totalSiteCount; ++s) neighbours[s][0] = outlines[s][0] = 0;
  // 3 lies on the line through 1 and 2; 4 and 5 see the pair under equal angles.
  sites[1] = {100, 100};
  sites[2] = {300, 100};
  sites[3] = {200, 100};
  sites[4] = {150, 150};
  sites[5] = {250, 150};
  vertexCount = 0;
  // Site 3 sees the pair under 180 degrees, the widest angle of all, and must still be refused
  // because it makes no triangle.
  EXPECT_EQ(findThirdSite(1, 2), 4);
  sites[4] = {250, 150};
  sites[5] = {150, 150};
  // The first call recorded a corner; with the count back at 0 the second starts from the same
  // state. The two sites have changed places, so the number decides the tie and not the position.
  vertexCount = 0;
  EXPECT_EQ(findThirdSite(1, 2), 4);
  // Only the collinear site is left of nothing: the pair has no third site on its left.
  sites[4] = {150, 50};
  sites[5] = {250, 50};
  // The frame sites have to move below the line as well, or one of them would be found as the
  // third site.
  sites[6] = sites[7] = sites[8] = sites[9] = {200, 20};
  EXPECT_EQ(findThirdSite(1, 2), 0);
}

TEST_F(MapTest, ARightAngleGivesTheMidpointAsCorner) {
  useScreen(640, 480);
  allocate(5);
  placeFrameSites();
  for (LONG s = 0; s <= totalSiteCount; ++s) neighbours[s][0] = outlines[s][0] = 0;
  sites[1] = {100, 100};
  sites[2] = {300, 100};
  sites[3] = {200, 200};  // angle at 3 between (100,100) and (300,100) is 90 degrees
  sites[4] = {200, 470};
  sites[5] = {10, 470};
  vertexCount = 0;
  EXPECT_EQ(findThirdSite(1, 2), 3);
  ASSERT_EQ(vertexCount, 1);
  // The circle round a right-angled triangle has its centre in the middle of the longest side:
  // (100 + 300) / 2 = 200, at height 100. Sites 4 and 5 see the pair under smaller angles.
  EXPECT_EQ(vertices[1].x, 200);
  EXPECT_EQ(vertices[1].y, 100);
  EXPECT_EQ(list(outlines[1]), std::vector<int>{1});
  EXPECT_EQ(list(outlines[3]), std::vector<int>{1});
}

TEST_F(MapTest, ATriangleMetAgainRecordsNoSecondCorner) {
  useScreen(640, 480);
  allocate(5);
  std::srand(3);
  ASSERT_TRUE(scatterSites());
  triangulate();
  const LONG corners = vertexCount;
  std::set<std::pair<int, int>> positions;
  for (LONG k = 1; k <= vertexCount; ++k) positions.insert({vertices[k].x, vertices[k].y});
  // A corner recorded twice would make the set smaller than the count.
  EXPECT_EQ(positions.size(), static_cast<size_t>(corners));
  // n sites of which 4 form the outer hull give at most 2n - 2 - 4 triangles, each with one
  // corner: 5 + 4 = 9 sites allow 12.
  EXPECT_LE(corners, 2 * totalSiteCount - 6);
}

TEST_F(MapTest, BusyMapsFitTheirQueueAndLists) {
  useScreen(640, 480);
  allocate(125);
  for (unsigned seed = 1; seed <= 200; ++seed) {
    std::srand(seed);
    blackScreen();
    ASSERT_TRUE(scatterSites());
    triangulate();
    ASSERT_EQ(edgeQueue.dropped, 0u) << "seed " << seed;
    // The peak must stay below the capacity, so a queue filled to its last place already fails,
    // before anything is dropped.
    ASSERT_GT(edgeQueue.capacity, edgeQueue.peak);
  }
}
