#include "raster/fill_rect.h"

#include "raster/pel_run.h"

namespace dv::raster {

RECTL fillRect(Canvas& canvas, const RECTL& rect, uint32_t rgb) {
  const RECTL r = intersect(rect, RECTL{0, 0, canvas.width, canvas.height});
  if (isEmpty(r)) return r;
  canvas.touch(r);
  const int64_t count = r.xRight - r.xLeft;
  // Whole rows lie end to end, upwards or (rows top first) downwards: one run.
  if (count == canvas.width && (canvas.stride == count || canvas.stride == -count)) {
    const int64_t rows = r.yTop - r.yBottom;
    fillPelRun(canvas.row(canvas.stride > 0 ? r.yBottom : r.yTop - 1), count * rows, rgb);
    return r;
  }
  for (int32_t y = r.yBottom; y < r.yTop; ++y) fillPelRun(canvas.row(y) + r.xLeft, count, rgb);
  return r;
}

}  // namespace dv::raster
