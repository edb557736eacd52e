// Filling a rectangle (right and top edges excluded).
#pragma once

#include "raster/canvas.h"

namespace dv::raster {

// An empty or inverted rectangle fills nothing.
RECTL fillRect(Canvas& canvas, const RECTL& rect, uint32_t rgb);

}  // namespace dv::raster
