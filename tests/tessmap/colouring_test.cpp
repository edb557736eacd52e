// First colouring, repair and search on small hand-made maps and on random maps.
#include <algorithm>

#include "map_fixture.h"

using namespace tessmap;

namespace {

constexpr LONG red = CLR_RED, blue = CLR_BLUE, yellow = CLR_YELLOW, green = CLR_DARKGREEN,
               cyan = CLR_CYAN;

std::vector<LONG> colours() {
  return std::vector<LONG>(regionColour + 1, regionColour + siteCount + 1);
}

void setColours(const std::vector<LONG>& values) {
  for (size_t r = 0; r < values.size(); ++r) regionColour[r + 1] = values[r];
}

std::vector<std::pair<int, int>>* repairLog = nullptr;
void logRepair(BYTE region, BYTE displaced) {
  repairLog->push_back({region, displaced});
}

// Regions 3..8 ring both 1 and 2 in red, red, yellow, yellow, green, green, so that
// two of `pair` keep displacing each other through blue.
std::vector<std::vector<int>> displacingPair(int a, int b, int count) {
  std::vector<std::vector<int>> lists(count);
  std::vector<int> ring;
  for (int r = 1; r <= count; ++r) {
    if (r != a && r != b && ring.size() < 6) ring.push_back(r);
  }
  lists[a - 1] = {b};
  lists[b - 1] = {a};
  for (int r : ring) {
    lists[a - 1].push_back(r);
    lists[b - 1].push_back(r);
  }
  return lists;
}

void colourDisplacingPair(int a, int b, int count) {
  std::vector<LONG> values(count, red);
  const LONG ringColours[] = {red, red, yellow, yellow, green, green};
  int i = 0;
  for (int r = 1; r <= count; ++r) {
    if (r != a && r != b && i < 6) values[r - 1] = ringColours[i++];
  }
  values[a - 1] = cyan;
  values[b - 1] = blue;
  setColours(values);
}

}  // namespace

TEST_F(MapTest, RegionOneAsTheOnlySeedColoursItsNeighboursInListOrder) {
  handMadeMap({{2, 3, 4, 5}, {1, 3}, {1, 2, 4}, {1, 3, 5}, {1, 4}});
  firstColouring(1);
  EXPECT_EQ(colours(), (std::vector<LONG>{red, blue, yellow, blue, yellow}));
}

TEST_F(MapTest, FirstColouringGivesCyanRatherThanRedToANonSeed) {
  // 5 is listed by 1, but lists only the blue, yellow and dark green regions itself.
  handMadeMap({{2, 3, 4, 5}, {1}, {1, 2}, {1, 2, 3}, {2, 3, 4}});
  firstColouring(1);
  EXPECT_EQ(colours(), (std::vector<LONG>{red, blue, yellow, green, cyan}));
}

TEST_F(MapTest, FirstColouringFromAnyStartIsRepeatableAndLeavesTheFrameSitesOut) {
  useScreen(640, 480);
  allocate(60);
  buildRandomMap(5);
  firstColouring(1);
  const std::vector<LONG> fromOne = colours();
  for (LONG f = siteCount + 1; f <= totalSiteCount; ++f) EXPECT_EQ(regionColour[f], -1);
  firstColouring(200);
  EXPECT_EQ(colours(), fromOne);
  firstColouring(0);
  EXPECT_EQ(colours(), fromOne);
  firstColouring(7);
  const std::vector<LONG> fromSeven = colours();
  EXPECT_EQ(fromSeven[6], red);
  firstColouring(7);
  EXPECT_EQ(colours(), fromSeven);
}

TEST_F(MapTest, ARegionWithoutNeighboursBecomesARedSeed) {
  handMadeMap({{2}, {1}, {}});
  firstColouring(1);
  EXPECT_EQ(colours(), (std::vector<LONG>{red, blue, red}));
}

TEST_F(MapTest, RepairTakesTheFirstUniqueColourAndMovesItsHolderToTheEnd) {
  // Blue is met twice before yellow, the first colour held once.
  handMadeMap({{2, 3, 4, 5}, {1}, {1}, {1}, {1}});
  setColours({cyan, blue, yellow, blue, green});
  EXPECT_EQ(repairRegion(1), 3);
  EXPECT_EQ(regionColour[1], yellow);
  EXPECT_EQ(regionColour[3], red);  // its only neighbour is yellow now
  EXPECT_EQ(list(neighbours[1]), (std::vector<int>{2, 4, 5, 3}));
}

TEST_F(MapTest, RepairWithCyanAsTheUniqueColourKeepsTheRegionUnresolved) {
  handMadeMap({{2, 3, 4}, {1}, {1}, {1}});
  setColours({cyan, cyan, blue, blue});
  EXPECT_EQ(repairRegion(1), 2);
  EXPECT_EQ(regionColour[1], cyan);
  EXPECT_EQ(regionColour[2], red);
}

TEST_F(MapTest, RepairAgainFollowsTheNewListOrder) {
  handMadeMap({{2, 3, 4}, {1}, {1}, {1}});
  setColours({cyan, blue, yellow, yellow});
  EXPECT_EQ(repairRegion(1), 2);
  EXPECT_EQ(list(neighbours[1]), (std::vector<int>{3, 4, 2}));
  // In the old order blue would come first; now dark green does.
  setColours({cyan, blue, green, yellow});
  EXPECT_EQ(repairRegion(1), 3);
  EXPECT_EQ(regionColour[1], green);
}

TEST_F(MapTest, RepairWithoutUniqueColourTakesAFreeColourFirst) {
  handMadeMap({{2, 3, 4, 5}, {1}, {1}, {1}, {1}});
  setColours({cyan, blue, blue, yellow, yellow});
  EXPECT_EQ(repairRegion(1), 1);
  EXPECT_EQ(regionColour[1], red);
  EXPECT_EQ(list(neighbours[1]), (std::vector<int>{2, 3, 4, 5}));
}

TEST_F(MapTest, RepairWithoutUniqueOrFreeColourRecoloursTheFewestHolders) {
  // Every colour twice; of the equal counts red is met first. 2 and 6 hold it and
  // are recoloured, 6 against its own neighbours.
  handMadeMap({{2, 3, 4, 5, 6, 7, 8, 9}, {1}, {1}, {1}, {1}, {1, 10}, {1}, {1}, {1}, {6}});
  setColours({cyan, red, blue, blue, yellow, red, yellow, green, green, blue});
  EXPECT_EQ(repairRegion(1), 2);
  EXPECT_EQ(regionColour[1], red);
  EXPECT_EQ(regionColour[2], blue);
  EXPECT_EQ(regionColour[6], yellow);
  EXPECT_EQ(list(neighbours[1]), (std::vector<int>{3, 4, 5, 7, 8, 9, 2, 6}));
}

TEST_F(MapTest, SearchWithoutCyanPaintsNothing) {
  handMadeMap({{2}, {1}});
  setColours({red, blue});
  std::vector<std::pair<int, int>> log;
  repairLog = &log;
  repairMade = logRepair;
  const SearchCounts counts = searchColouring();
  repairMade = nullptr;
  EXPECT_EQ(counts.repairs, 0u);
  EXPECT_EQ(counts.end, SearchEnd::coloured);
  EXPECT_EQ(colours(), (std::vector<LONG>{red, blue}));
}

TEST_F(MapTest, SearchRepairsTheLowerNumberedRegionFirst) {
  handMadeMap({{3}, {4}, {1}, {2}});
  setColours({red, cyan, red, blue});
  regionColour[1] = cyan;
  regionColour[3] = blue;
  std::vector<std::pair<int, int>> log;
  repairLog = &log;
  repairMade = logRepair;
  const SearchCounts counts = searchColouring();
  repairMade = nullptr;
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].first, 1);
  EXPECT_EQ(log[1].first, 2);
  EXPECT_EQ(counts.end, SearchEnd::coloured);
}

TEST_F(MapTest, DisplacingPairIsCaughtAtTheTwentiethRepairAndRestarts) {
  struct Case {
    int a, b;
    int restartRegion;  // the last returned if unused, else the lowest unused from 2
  };
  for (const Case c : {Case{1, 2, 2}, Case{3, 4, 3}}) {
    handMadeMap(displacingPair(c.a, c.b, 10));
    colourDisplacingPair(c.a, c.b, 10);
    std::vector<std::pair<int, int>> log;
    repairLog = &log;
    // The stop is seen at the next repair step, after the restart is painted.
    repairMade = [](BYTE, BYTE) {
      logRepair(0, 0);
      if (repairLog->size() == 20) frame::frameState.stopRequested = 1;
    };
    const SearchCounts counts = searchColouring();
    repairMade = nullptr;
    frame::frameState.stopRequested = 0;
    EXPECT_EQ(counts.repairs, 20u) << c.a;
    EXPECT_EQ(counts.restarts, 1u) << c.a;
    EXPECT_EQ(regionColour[c.restartRegion], red) << c.a;
    for (int r = 1; r < c.restartRegion; ++r) {
      if (r == c.a || r == c.b) {
        EXPECT_NE(regionColour[r], red) << c.a;
      }
    }
  }
}

TEST_F(MapTest, FinishedRandomMapsAreProperOrEveryRegionServedAsStart) {
  useScreen(640, 480);
  for (LONG points : {5, 20, 60, 125}) {
    allocate(points);
    for (unsigned seed = 1; seed <= 40; ++seed) {
      buildRandomMap(seed * 977 + points);
      firstColouring(1);
      const SearchCounts counts = searchColouring();
      ASSERT_NE(counts.end, SearchEnd::stopped);
      bool anyCyan = false;
      for (LONG r = 1; r <= siteCount; ++r) {
        anyCyan = anyCyan || regionColour[r] == cyan;
        for (int t : list(neighbours[r])) {
          if (regionColour[r] == regionColour[t]) {
            EXPECT_EQ(regionColour[r], cyan) << "regions " << r << " and " << t;
          }
        }
      }
      if (counts.end == SearchEnd::coloured) {
        EXPECT_FALSE(anyCyan);
      } else {
        EXPECT_EQ(counts.restarts, static_cast<ULONG>(siteCount - 1));
      }
    }
  }
}

namespace {

// 1 and 2 see each other and the ring 3..8, whose own lists make every first colouring
// from region 2 give the ring blue, yellow, dark green twice over and leave 1 cyan
// beside a red 2: the pair then displaces each other through red for ever.
std::vector<std::vector<int>> repeatingPair() {
  return {{2, 3, 4, 5, 6, 7, 8}, {3, 4, 5, 6, 7, 8, 1}, {}, {3}, {3, 4}, {}, {6}, {6, 7}};
}

SearchCounts searchStoppedAfter(size_t repairs) {
  static size_t limit = 0;
  static size_t made = 0;
  limit = repairs;
  made = 0;
  repairMade = [](BYTE, BYTE) {
    if (++made == limit) frame::frameState.stopRequested = 1;
  };
  const SearchCounts counts = searchColouring();
  repairMade = nullptr;
  frame::frameState.stopRequested = 0;
  return counts;
}

}  // namespace

TEST_F(MapTest, ARestartClearsBothHistories) {
  // The restart from 2 brings back the very state the search began in, so only
  // cleared histories keep the next repetition from being found at once.
  struct Case {
    size_t repairs;
    ULONG restarts;
  };
  for (const Case c : {Case{21, 1}, Case{39, 1}, Case{40, 2}}) {
    handMadeMap(repeatingPair());
    setColours({cyan, red, blue, yellow, green, blue, yellow, green});
    const SearchCounts counts = searchStoppedAfter(c.repairs);
    EXPECT_EQ(counts.repairs, c.repairs);
    EXPECT_EQ(counts.restarts, c.restarts) << "after " << c.repairs << " repairs";
  }
}

TEST_F(MapTest, SearchGivesUpOnceEveryRegionHasBeenAStart) {
  // Five regions that all border on each other: no four colours will do, and every
  // first colouring leaves one of them cyan.
  handMadeMap({{2, 3, 4, 5}, {1, 3, 4, 5}, {1, 2, 4, 5}, {1, 2, 3, 5}, {1, 2, 3, 4}});
  firstColouring(1);
  const SearchCounts counts = searchColouring();
  EXPECT_EQ(counts.end, SearchEnd::gaveUp);
  EXPECT_EQ(counts.restarts, 4u);
  EXPECT_GE(counts.repairs, 5u * 20u);
  EXPECT_EQ(std::count(regionColour + 1, regionColour + 6, cyan), 1);
}
