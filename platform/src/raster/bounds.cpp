/*
 * Joins and overlaps rectangles, treating empty ones apart.
 */
#include <algorithm>

#include "raster/canvas.h"

namespace dv::raster {

RECTL unite(const RECTL& a, const RECTL& b) {
  // An empty {0,0,0,0} would otherwise stretch the union to the origin.
  if (isEmpty(a)) return b;
  if (isEmpty(b)) return a;
  return RECTL{std::min(a.xLeft, b.xLeft), std::min(a.yBottom, b.yBottom),
               std::max(a.xRight, b.xRight), std::max(a.yTop, b.yTop)};
}

RECTL intersect(const RECTL& a, const RECTL& b) {
  const RECTL r{std::max(a.xLeft, b.xLeft), std::max(a.yBottom, b.yBottom),
                std::min(a.xRight, b.xRight), std::min(a.yTop, b.yTop)};
  // Disjoint inputs give crossed edges, replaced here by zeros.
  return isEmpty(r) ? emptyBounds() : r;
}

}  // namespace dv::raster
