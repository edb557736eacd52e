// The maps of a real run of tessmap.so, rebuilt from its journal alone: the pink
// edges against an exact Delaunay test, the first colouring's order, and the final
// colouring against the regions' own outlines.
#include <algorithm>
#include <map>
#include <set>

#include "delaunay_check.h"
#include "journal_scene.h"
#include "saver_run_fixture.h"

namespace {

// None of these may be -1, which the colourings below use for a region that has no colour yet.
constexpr long long red = 2, blue = 1, yellow = 6, green = 12, cyan = 5;

struct Screen {
  LONG points, width, height;
};

// Where the module puts the frame sites: far enough out for any screen.
std::vector<Point> withFrameSites(const std::vector<Point>& sites, long long w, long long h) {
  // A 1024x768 screen gives 2 * 1024 = 2048, so 5000 holds; 3000x400 gives 6000, which wins.
  const long long f = std::max(5000LL, 2 * std::max(w, h));
  // The frame sites go behind the dots, so all[i] is still region i + 1 for every dot and a loop
  // bounded by the number of dots leaves them out.
  std::vector<Point> all = sites;
  for (const Point p : {Point{w / 2, -f}, Point{f, h / 2}, Point{w / 2, f}, Point{-f, h / 2}})
    all.push_back(p);
  return all;
}

// The pink edges as pairs of region numbers, in drawing order.
std::vector<std::pair<int, int>> edgeRegions(const MapScene& m) {
  std::map<Point, int> regionAt;
  for (size_t r = 0; r < m.sites.size(); ++r) regionAt[m.sites[r]] = static_cast<int>(r + 1);
  std::vector<std::pair<int, int>> edges;
  for (const auto& [from, to] : m.pinkEdges) {
    const auto a = regionAt.find(from), b = regionAt.find(to);
    // An end that matches no dot becomes 0, a number no region has; the Delaunay test asserts that
    // this does not happen.
    edges.push_back({a != regionAt.end() ? a->second : 0, b != regionAt.end() ? b->second : 0});
  }
  return edges;
}

// Each region's neighbours in the order the edges were drawn, kept where the two
// outlines share a corner inside the screen.
std::vector<std::vector<int>> neighbourLists(const MapScene& m,
                                             const std::vector<std::vector<bool>>& adjacent) {
  // One slot more than there are dots, so that region r is lists[r]; slot 0 is a filler.
  std::vector<std::vector<int>> lists(m.sites.size() + 1);
  for (const auto& [a, b] : edgeRegions(m)) {
    if (!adjacent[a][b]) continue;
    // Both ends get the other in the same pass, so the lists are symmetric and keep the drawing
    // order. greedyColouring depends on both: the order decides which neighbour is painted first.
    lists[a].push_back(b);
    lists[b].push_back(a);
  }
  return lists;
}

// The greedy colouring from region 1, written from its rules: seeds red, each
// seed's uncoloured neighbours the first of blue, yellow, dark green free around
// them, else cyan; the next seed is the lowest uncoloured region.
std::vector<std::pair<int, long long>> greedyColouring(const std::vector<std::vector<int>>& lists) {
  const int n = static_cast<int>(lists.size()) - 1;
  std::vector<long long> colour(n + 1, -1);
  std::vector<std::pair<int, long long>> paints;
  auto paint = [&](int r, long long c) {
    colour[r] = c;
    paints.push_back({r, c});
  };
  // If 1, 2 and 3 all touch each other, 1 becomes red, 2 blue, and 3 yellow because 2 holds blue.
  // A seed needs no look around it: a neighbour that was red would have been a seed itself and
  // have painted this region already.
  for (int seed = 1; seed != 0;) {
    paint(seed, red);
    for (int t : lists[seed]) {
      if (colour[t] != -1) continue;
      // Red is not among the choices, as t touches the red seed. Cyan stays when blue, yellow and
      // green are all held around t.
      long long chosen = cyan;
      for (long long c : {blue, yellow, green}) {
        const bool held =
            std::any_of(lists[t].begin(), lists[t].end(), [&](int u) { return colour[u] == c; });
        if (!held) {
          chosen = c;
          break;
        }
      }
      paint(t, chosen);
    }
    // The scan restarts at region 1 each time; if it finds nothing uncoloured, seed stays 0 and
    // ends the outer loop.
    seed = 0;
    for (int r = 1; r <= n && seed == 0; ++r) {
      if (colour[r] == -1) seed = r;
    }
  }
  return paints;
}

}  // namespace

class RunMaps : public SaverRun, public ::testing::WithParamInterface<Screen> {
 protected:
  void SetUp() override {
    SaverRun::SetUp();
    // The screen and the record must be in place before the run, since its start fixes the screen
    // size and opens the journal. Reading the journal closes it, so that comes last.
    useScreen(GetParam().width, GetParam().height);
    store(TessmapRecord{0x00010002, 1, 4, GetParam().points});
    runFor(30000);
    maps_ = readMaps(drawingLines(journal()), width_, height_);
    // The stop can cut the last map short; its missing edges and fills would look like errors in
    // the tests.
    maps_.erase(
        std::remove_if(maps_.begin(), maps_.end(), [](const MapScene& m) { return !m.complete; }),
        maps_.end());
    // The tests loop over the maps and would pass without checking anything if there were none.
    ASSERT_GE(maps_.size(), 3u);
  }

  std::vector<MapScene> maps_;
};

TEST_P(RunMaps, PinkEdgesAreExactlyTheDelaunayEdgesBetweenDots) {
  for (const MapScene& m : maps_) {
    ASSERT_EQ(m.sites.size(), static_cast<size_t>(GetParam().points));
    const std::vector<Point> all = withFrameSites(m.sites, width_, height_);
    std::set<std::pair<int, int>> drawn;
    for (const auto& [a, b] : edgeRegions(m)) {
      ASSERT_TRUE(a != 0 && b != 0) << "a pink edge ends off the dots, map at " << m.start;
      // Ordering the ends makes 5-2 and 2-5 the same entry, so an edge drawn again in the other
      // direction is caught too.
      EXPECT_TRUE(drawn.insert({std::min(a, b), std::max(a, b)}).second)
          << "edge " << a << "-" << b << " drawn twice";
    }
    for (size_t i = 0; i < m.sites.size(); ++i) {
      for (size_t j = i + 1; j < m.sites.size(); ++j) {
        // i and j run over the dots only, but the frame sites in all still take part in the test.
        // An edge that is neither certain nor never may be drawn or left out.
        const DelaunayEdge kind = classifyEdge(all, i, j);
        const bool isDrawn = drawn.count({static_cast<int>(i + 1), static_cast<int>(j + 1)}) != 0;
        if (kind == DelaunayEdge::certain) {
          EXPECT_TRUE(isDrawn) << "missing edge " << i + 1 << "-" << j + 1 << ", map at "
                               << m.start;
        } else if (kind == DelaunayEdge::never) {
          EXPECT_FALSE(isDrawn) << "edge " << i + 1 << "-" << j + 1 << " is not Delaunay";
        }
      }
    }
  }
}

TEST_P(RunMaps, FirstColouringPaintsInSeedAndNeighbourOrder) {
  for (const MapScene& m : maps_) {
    const auto adjacent = adjacency(m.outlines, width_, height_);
    const auto expected = greedyColouring(neighbourLists(m, adjacent));
    // The first colouring is the beginning of the fills; what follows it is not compared here.
    ASSERT_GE(m.fills.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k) {
      EXPECT_EQ(m.fills[k].region, expected[k].first) << "paint " << k << ", map at " << m.start;
      EXPECT_EQ(m.fills[k].colour, expected[k].second) << "paint " << k << ", map at " << m.start;
    }
  }
}

TEST_P(RunMaps, FinishedMapsAreProperlyFourColoured) {
  size_t coloured = 0;
  for (const MapScene& m : maps_) {
    const size_t n = m.sites.size();
    // A region that is never filled keeps -1, which fails the check for a map colour below unless
    // the map was given up.
    std::vector<long long> last(n + 1, -1);
    for (const Fill& f : m.fills) {
      ASSERT_NE(f.region, 0) << "a fill traces no region, map at " << m.start;
      // Fills come in drawing order, so a repaint overwrites the earlier colour and the final one
      // remains.
      last[f.region] = f.colour;
    }
    // Cyan left at the end marks a map whose colouring was given up. The count skips the filler in
    // slot 0.
    const bool gaveUp = std::count(last.begin() + 1, last.end(), cyan) != 0;
    coloured += !gaveUp;
    const auto lists = neighbourLists(m, adjacency(m.outlines, width_, height_));
    for (size_t r = 1; r <= n; ++r) {
      const std::set<long long> mapColours = {red, blue, yellow, green};
      if (!gaveUp) {
        EXPECT_TRUE(mapColours.count(last[r])) << "region " << r << ": " << last[r];
      }
      for (int t : lists[r]) {
        // In a map that was given up two cyan neighbours are accepted, but two red ones still
        // fail.
        if (last[r] == last[t] && !(gaveUp && last[r] == cyan)) {
          ADD_FAILURE() << "regions " << r << " and " << t << " share colour " << last[r]
                        << ", map at " << m.start;
        }
      }
    }
  }
  // Without one map free of cyan, only the weaker checks would have run.
  EXPECT_GE(coloured, 1u);
}

INSTANTIATE_TEST_SUITE_P(Screens, RunMaps,
                         ::testing::Values(Screen{60, 640, 480}, Screen{125, 1024, 768},
                                           Screen{30, 3000, 400}, Screen{5, 64, 48}),
                         [](const auto& info) {
                           // Gives names such as 60at640x480; they must be unique and hold only
                           // letters, digits and underscores.
                           const Screen s = info.param;
                           return std::to_string(s.points) + "at" + std::to_string(s.width) + "x" +
                                  std::to_string(s.height);
                         });
