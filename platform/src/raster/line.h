// Straight lines, both end points drawn.
//
// The pels of a line depend only on the unordered pair of its end points: drawing it
// again, in either direction and in any colour, covers exactly the same pels (erasing
// depends on it). Clipping keeps the slope: the on-screen pels of a clipped line are
// those the unclipped line would have drawn.
#pragma once

#include "raster/canvas.h"

namespace dv::raster {

RECTL drawLine(Canvas& canvas, Point a, Point b, uint32_t rgb);
// Two pels wide: the line of drawLine plus the same line moved one pel along the
// minor axis (+1 in y for a line that runs more in x, +1 in x otherwise).
RECTL drawThickLine(Canvas& canvas, Point a, Point b, uint32_t rgb);

}  // namespace dv::raster
