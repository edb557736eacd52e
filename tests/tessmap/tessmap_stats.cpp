// Prints how tessmap's maps behave over many random maps: queue and list sizes,
// and how the colouring and its search fare. Usage: tessmap-stats [maps] [WxH]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "dormivue/host/screen.h"
#include "dormivue/inspect.h"
#include "dormivue/platform.h"
#include "frame/frame.h"
#include "map_model.h"
#include "map_phases.h"

using namespace tessmap;

namespace {

// Totals for one point count, filled by measure over its maps and printed by main. The peak and
// longest fields keep the largest value seen on any map, while dropped, withCyan, gaveUp and
// improper are sums. The two vectors get one entry per map that was coloured, so their size is
// also the divisor for the percentages.
struct Figures {
  ULONG peakQueue = 0, mostAppended = 0, dropped = 0, longestNeighbours = 0, longestOutline = 0,
        longestFrameOutline = 0, withCyan = 0, gaveUp = 0, improper = 0, longestStretch = 0;
  std::vector<ULONG> repairs, restarts;
};

ULONG percentile(std::vector<ULONG> values, double p) {
  std::sort(values.begin(), values.end());
  return values[static_cast<size_t>(p * (values.size() - 1))];
}

// Walks each region's zero-terminated neighbour list and fails on the first pair that shares a
// colour. Two adjacent cyan regions are accepted.
bool proper() {
  for (LONG r = 1; r <= siteCount; ++r) {
    for (const BYTE* t = neighbours[r]; *t != 0; ++t) {
      if (regionColour[r] == regionColour[*t] && regionColour[r] != CLR_CYAN) return false;
    }
  }
  return true;
}

void measure(LONG points, int maps, Figures& f) {
  // Four frame sites follow the ordinary ones: with 5 points, sites 1 to 5 are ordinary and 6 to 9
  // belong to the frame.
  totalSiteCount = points + 4;
  allocateMap(points);
  siteCount = points;
  slowness = 0;
  const RECTL all{0, 0, frame::frameState.screenWidth, frame::frameState.screenHeight};
  for (int m = 0; m < maps; ++m) {
    // The seed depends only on the map number and the point count, so how many random numbers the
    // previous map used has no influence. With 5 points, map 1 gets seed 7924.
    std::srand(static_cast<unsigned>(m * 7919 + points));
    WinFillRect(frame::frameState.presentationSpace, &all, CLR_BLACK);
    // A map whose sites could not be scattered adds nothing to the figures, not even to the
    // divisor.
    if (!scatterSites()) continue;
    triangulate();
    f.peakQueue = std::max(f.peakQueue, edgeQueue.peak);
    f.mostAppended = std::max(f.mostAppended, edgeQueue.appended);
    f.dropped += edgeQueue.dropped;
    for (LONG s = 1; s <= totalSiteCount; ++s) {
      f.longestNeighbours = std::max(f.longestNeighbours, listLength(neighbours[s]));
      // Frame sites have their own maximum, so their outlines do not hide the longest one of an
      // ordinary site.
      ULONG& longest = s <= siteCount ? f.longestOutline : f.longestFrameOutline;
      longest = std::max(longest, listLength(outlines[s]));
    }
    buildRegions();
    firstColouring(1);
    bool cyan = false;
    // Cyan has to be looked for before searchColouring runs, because the figure describes the
    // first colouring alone.
    for (LONG r = 1; r <= siteCount; ++r) cyan = cyan || regionColour[r] == CLR_CYAN;
    f.withCyan += cyan;
    const SearchCounts counts = searchColouring();
    f.repairs.push_back(counts.repairs);
    f.restarts.push_back(counts.restarts);
    f.gaveUp += counts.end == SearchEnd::gaveUp;
    f.improper += !proper();
    f.longestStretch = std::max(f.longestStretch, counts.longestStretch);
  }
  releaseMap();
}

}  // namespace

int main(int argc, char** argv) {
  // Text that is not a number reads as 0 and is raised to one map.
  const int maps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
  int width = 1024, height = 768;
  if (argc > 2 && std::sscanf(argv[2], "%dx%d", &width, &height) != 2) {
    std::fprintf(stderr, "tessmap-stats: size must look like 1024x768\n");
    return 2;
  }
  dv::setScreenSize(width, height);
  frame::frameState.screenWidth = width;
  frame::frameState.screenHeight = height;
  frame::frameState.presentationSpace = dv::openScreenPresentationSpace();
  std::printf("%d random maps on %dx%d\n", maps, width, height);
  for (LONG points : {5, 60, 125}) {
    Figures f;
    measure(points, maps, f);
    // Counts the maps actually coloured, which can be fewer than the number asked for.
    const double n = static_cast<double>(f.repairs.size());
    std::printf(
        "%3d points: queue peak %u pairs (most appended %u, dropped %u), longest neighbour list "
        "%u, outline %u (frame site %u)\n",
        points, f.peakQueue, f.mostAppended, f.dropped, f.longestNeighbours, f.longestOutline,
        f.longestFrameOutline);
    std::printf(
        "            cyan after first colouring %.1f%%; repairs median %u p99 %u max %u; restarts "
        "median %u p99 %u max %u; longest stretch %u; gave up %.2f%%; improper %u\n",
        100.0 * f.withCyan / n, percentile(f.repairs, 0.5), percentile(f.repairs, 0.99),
        percentile(f.repairs, 1.0), percentile(f.restarts, 0.5), percentile(f.restarts, 0.99),
        percentile(f.restarts, 1.0), f.longestStretch, 100.0 * f.gaveUp / n, f.improper);
  }
  dv::closeScreenPresentationSpace(frame::frameState.presentationSpace);
  return 0;
}
