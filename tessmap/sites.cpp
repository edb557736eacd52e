// Random sites, shown as white dots, and the frame sites that enclose the screen.
#include <algorithm>
#include <cstdlib>

#include "frame/frame.h"
#include "map_model.h"
#include "map_phases.h"

namespace tessmap {

namespace {

// Draws for one site before the screen counts as full. On any screen with room
// the chance of needing this many is nil; on a full one it keeps a stop prompt.
constexpr int drawsPerSite = 10000;

}  // namespace

bool screenHoldsMap(LONG width, LONG height) {
  return width > 2 && height > 2;
}

void drawSiteDot(LONG x, LONG y, LONG colour) {
  const RECTL dot{x - 1, y - 1, x + 2, y + 2};
  WinFillRect(frame::frameState.presentationSpace, &dot, colour);
}

void placeFrameSites() {
  const LONG w = frame::frameState.screenWidth;
  const LONG h = frame::frameState.screenHeight;
  // Far enough out that the frame's sides never cut into the screen's regions.
  frameReach = std::max<LONG>(5000, 2 * std::max(w, h));
  sites[siteCount + 1] = POINTL{w / 2, -frameReach};
  sites[siteCount + 2] = POINTL{frameReach, h / 2};
  sites[siteCount + 3] = POINTL{w / 2, frameReach};
  sites[siteCount + 4] = POINTL{-frameReach, h / 2};
}

bool scatterSites() {
  const HPS ps = frame::frameState.presentationSpace;
  const LONG w = frame::frameState.screenWidth;
  const LONG h = frame::frameState.screenHeight;
  placeFrameSites();
  if (!screenHoldsMap(w, h)) return false;
  for (LONG i = 1; i <= siteCount; ++i) {
    int draws = 0;
    POINTL p;
    do {
      if (draws > 0 && (draws == drawsPerSite || frame::stopRequested())) return false;
      ++draws;
      p.x = std::rand() % (w - 2) + 1;
      p.y = std::rand() % (h - 2) + 1;
      sites[i] = p;
    } while (GpiQueryPel(ps, &p) == CLR_WHITE);
    drawSiteDot(p.x, p.y, CLR_WHITE);
  }
  return true;
}

}  // namespace tessmap
