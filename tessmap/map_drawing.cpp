// Region outlines, the screen border, and painting one region.
#include "frame/frame.h"
#include "map_model.h"
#include "map_phases.h"

namespace tessmap {

const LONG palette[6] = {-1, CLR_RED, CLR_BLUE, CLR_YELLOW, CLR_DARKGREEN, CLR_CYAN};

namespace {

// Moves to the last corner so that the lines through all corners close the outline.
void traceOutline(HPS ps, const BYTE* outline) {
  const ULONG n = listLength(outline);
  if (n == 0) return;
  GpiMove(ps, &vertices[outline[n - 1]]);
  for (ULONG i = 0; i < n; ++i) GpiLine(ps, &vertices[outline[i]]);
}

}  // namespace

void drawRegionOutlines(LONG colour) {
  const HPS ps = frame::frameState.presentationSpace;
  GpiSetColor(ps, colour);
  GpiSetLineType(ps, LINETYPE_DEFAULT);
  for (LONG r = 1; r <= siteCount; ++r) traceOutline(ps, outlines[r]);
  const LONG w = frame::frameState.screenWidth;
  const LONG h = frame::frameState.screenHeight;
  const POINTL border[] = {{w - 1, 0}, {w - 1, h - 1}, {0, h - 1}, {0, 0}};
  const POINTL origin{0, 0};
  GpiMove(ps, &origin);
  for (const POINTL& corner : border) GpiLine(ps, &corner);
}

void paintRegion(BYTE region, LONG colour) {
  // A stop only removes the wait: the region is painted all the same.
  pauseUnlessStopped(30 * slowness);
  const HPS ps = frame::frameState.presentationSpace;
  GpiSetColor(ps, colour);
  regionColour[region] = colour;
  GpiBeginPath(ps, 1);
  traceOutline(ps, outlines[region]);
  GpiEndPath(ps);
  GpiFillPath(ps, 1, FPATH_ALTERNATE);
}

}  // namespace tessmap
