// The drawing thread: one map after another, each built step by step with pauses
// a viewer can follow.
#include <cstdlib>

#include "frame/frame.h"
#include "map_cycle.h"
#include "map_model.h"
#include "map_phases.h"
#include "settings_record.h"

namespace tessmap {

LONG pauseAfterStep() {
  return 800 + 200 * slowness;
}
LONG pauseAfterColouring() {
  return 400 + 100 * slowness;
}
LONG pauseAfterMap() {
  return 2500 + 500 * slowness;
}

void startMaps() {
  slowness = slownessFor(frame::setting(moduleSettings.head.speed));
  std::srand(WinGetCurrentTime(frame::anchorBlock()));
  const LONG points = clampPoints(frame::setting(moduleSettings.points));
  totalSiteCount = points + 4;
  allocateMap(points);
  siteCount = points;
}

void drawOneMap() {
  const RECTL screen{0, 0, frame::frameState.screenWidth, frame::frameState.screenHeight};
  WinFillRect(frame::frameState.presentationSpace, &screen, CLR_BLACK);
  const bool scattered = scatterSites();
  pauseUnlessStopped(pauseAfterStep());
  if (!scattered) return;
  if (frame::stopRequested()) return;
  triangulate();
  pauseUnlessStopped(pauseAfterStep());
  if (frame::stopRequested()) return;
  buildRegions();
  if (frame::stopRequested()) return;
  drawRegionOutlines(CLR_CYAN);
  pauseUnlessStopped(pauseAfterStep());
  if (frame::stopRequested()) return;
  firstColouring(1);
  pauseUnlessStopped(pauseAfterColouring());
  if (frame::stopRequested()) return;
  searchColouring();
  pauseUnlessStopped(pauseAfterMap());
}

// A screen too small for a map, or too full for its dots, is left as it is.
void waitForStop() {
  while (!frame::stopRequested()) DosSleep(10);
}

void runMaps() {
  const bool drawable =
      screenHoldsMap(frame::frameState.screenWidth, frame::frameState.screenHeight);
  while (!frame::stopRequested()) {
    if (!drawable) {
      waitForStop();
      break;
    }
    drawOneMap();
    if (!frame::pacingRequested()) DosSleep(1);
  }
}

void drawMaps(void*) {
  startMaps();
  runMaps();
  releaseMap();
  _endthread();
}

}  // namespace tessmap
