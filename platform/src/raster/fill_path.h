// Filling closed figures with the alternate (even-odd) rule.
#pragma once

#include <vector>

#include "raster/canvas.h"

namespace dv::raster {

// Each figure closes implicitly from its last point back to its first. The fill
// covers the pels of the figures' boundary lines as drawLine draws them, plus every
// pel whose centre lies inside by the even-odd rule: two figures that share an edge
// leave no seam, and an outline drawn along the same points is covered.
using Figure = std::vector<Point>;
RECTL fillPolygonEvenOdd(Canvas& canvas, const std::vector<Figure>& figures, uint32_t rgb);

}  // namespace dv::raster
