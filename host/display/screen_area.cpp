/*
 * Converts between the platform screen, whose rows count up from the bottom, and a window's pels,
 * whose rows count down from the top. Two functions clip a dirty rectangle and return the target
 * area with the matching screen rectangle, or nothing when no pel is left. The third goes from
 * window pels back to the screen.
 */
#include "display/screen_area.h"

#include <algorithm>

namespace host::display {

std::optional<SurfaceArea> screenAreaOnSurface(const RECTL& dirty, int32_t screenWidth,
                                               int32_t screenHeight, int32_t surfaceWidth,
                                               int32_t surfaceHeight) {
  const RECTL r{std::max(dirty.xLeft, 0), std::max(dirty.yBottom, 0),
                std::min({dirty.xRight, screenWidth, surfaceWidth}),
                std::min(dirty.yTop, screenHeight)};
  const int32_t top = screenHeight - r.yTop;
  // On a screen 100 high, a dirty span from y 10 to 30 starts at row 70 with 20 rows; a surface 80
  // high has room for 10, so the span returned is 20 to 30.
  const int32_t rows = std::min(r.yTop - r.yBottom, surfaceHeight - top);
  const int32_t columns = r.xRight - r.xLeft;
  if (columns <= 0 || rows <= 0 || top < 0) return std::nullopt;
  return SurfaceArea{{r.xLeft, top, columns, rows},
                     RECTL{r.xLeft, r.yTop - rows, r.xRight, r.yTop}};
}

std::optional<SurfaceArea> screenAreaOnPart(const RECTL& dirty, int32_t screenWidth,
                                            int32_t screenHeight, const PelArea& part) {
  const RECTL r{std::max({dirty.xLeft, 0, part.left}),
                std::max({dirty.yBottom, 0, screenHeight - part.top - part.rows}),
                std::min({dirty.xRight, screenWidth, part.left + part.columns}),
                std::min({dirty.yTop, screenHeight, screenHeight - part.top})};
  if (r.xRight <= r.xLeft || r.yTop <= r.yBottom) return std::nullopt;
  return SurfaceArea{{r.xLeft - part.left, screenHeight - r.yTop - part.top, r.xRight - r.xLeft,
                      r.yTop - r.yBottom},
                     r};
}

RECTL screenRectOf(const PelArea& area, int32_t screenHeight) {
  return RECTL{area.left, screenHeight - (area.top + area.rows), area.left + area.columns,
               screenHeight - area.top};
}

}  // namespace host::display
