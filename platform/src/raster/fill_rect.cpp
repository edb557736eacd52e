#include "raster/fill_rect.h"

#include <algorithm>

namespace dv::raster {

RECTL fillRect(Canvas& canvas, const RECTL& rect, uint32_t rgb) {
  const RECTL r = intersect(rect, RECTL{0, 0, canvas.width, canvas.height});
  if (isEmpty(r)) return r;
  const int32_t count = r.xRight - r.xLeft;
  for (int32_t y = r.yBottom; y < r.yTop; ++y) {
    uint32_t* first = canvas.row(y) + r.xLeft;
    std::fill(first, first + count, rgb);
  }
  return r;
}

}  // namespace dv::raster
