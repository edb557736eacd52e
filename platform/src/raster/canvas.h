// The pixel rows the rasterizer draws into, and the conventions every primitive keeps.
//
// Pixels are 0x00RRGGBB. Row 0 is the bottom row (y grows upwards), so row(y) is
// pixels + y * stride: width, or -width where the rows lie top row first. A primitive clips to the
// canvas itself, answers the bounds of the pels it touched (right and top excluded; empty when it
// touched none) and marks them in the canvas's dirty tiles, as closely as costs little (a line its
// own tiles, not its bounding box).
#pragma once

#include <cstdint>

#include "dormivue/types.h"
#include "raster/dirty_tiles.h"

namespace dv::raster {

struct Canvas {
  uint32_t* pixels = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  DirtyTiles* dirty = nullptr;  // none: nobody presents this canvas
  int64_t stride = 0;           // pels from one row to the one above

  uint32_t* row(int32_t y) const { return pixels + static_cast<int64_t>(y) * stride; }
  void touch(const RECTL& rect) const {
    if (dirty != nullptr) dirty->add(rect);
  }
};

// Points are 64-bit so that a presentation space's origin can be added to any
// 32-bit coordinate without overflow.
struct Point {
  int64_t x = 0;
  int64_t y = 0;
};

constexpr RECTL emptyBounds() {
  return RECTL{0, 0, 0, 0};
}
constexpr bool isEmpty(const RECTL& r) {
  return r.xRight <= r.xLeft || r.yTop <= r.yBottom;
}
RECTL unite(const RECTL& a, const RECTL& b);
RECTL intersect(const RECTL& a, const RECTL& b);

}  // namespace dv::raster
