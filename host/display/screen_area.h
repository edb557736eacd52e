// Where a dirty rectangle of the platform screen (rows counted up from the bottom) lands
// on a window's pixels (rows counted down from the top), clipped to both.
#pragma once

#include <cstdint>
#include <optional>

#include "dormivue/types.h"

namespace host::display {

// A rectangle of a window's pixels, rows counted down from the top.
struct PelArea {
  int32_t left = 0;
  int32_t top = 0;
  int32_t columns = 0;
  int32_t rows = 0;
  bool operator==(const PelArea&) const = default;
};

struct SurfaceArea : PelArea {
  RECTL screen;  // the part of the dirty rectangle that the surface shows
};

std::optional<SurfaceArea> screenAreaOnSurface(const RECTL& dirty, int32_t screenWidth,
                                               int32_t screenHeight, int32_t surfaceWidth,
                                               int32_t surfaceHeight);

// The same for a surface that shows `part` of the screen (rows counted down from the
// screen's top), pel for pel: where on that surface the dirty rectangle lands.
std::optional<SurfaceArea> screenAreaOnPart(const RECTL& dirty, int32_t screenWidth,
                                            int32_t screenHeight, const PelArea& part);

// The platform screen's rectangle (y up) that a window's area shows.
RECTL screenRectOf(const PelArea& area, int32_t screenHeight);

}  // namespace host::display
