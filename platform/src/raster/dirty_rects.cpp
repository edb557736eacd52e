/*
 * Collects changed rectangles in a list that is kept short by uniting a pair whenever one too many
 * arrives, until take hands the list over and starts an empty one.
 */
#include "raster/dirty_rects.h"

#include <limits>
#include <utility>

#include "raster/canvas.h"

namespace dv::raster {
namespace {

int64_t area(const RECTL& r) {
  return static_cast<int64_t>(r.xRight - r.xLeft) * static_cast<int64_t>(r.yTop - r.yBottom);
}

bool contains(const RECTL& outer, const RECTL& inner) {
  return outer.xLeft <= inner.xLeft && outer.yBottom <= inner.yBottom &&
         outer.xRight >= inner.xRight && outer.yTop >= inner.yTop;
}

}  // namespace

void DirtyRects::add(const RECTL& rect) {
  if (isEmpty(rect)) return;
  for (RECTL& r : rects_) {
    if (contains(r, rect)) return;
    // Only emptied here, since erasing would disturb the loop; the erase_if below removes it.
    if (contains(rect, r)) r = emptyBounds();
  }
  std::erase_if(rects_, [](const RECTL& r) { return isEmpty(r); });
  rects_.push_back(rect);
  if (rects_.size() > maxRects) mergeCheapestPair();
}

void DirtyRects::mergeCheapestPair() {
  size_t bestA = 0;
  size_t bestB = 1;
  int64_t bestGrowth = std::numeric_limits<int64_t>::max();
  for (size_t a = 0; a < rects_.size(); ++a) {
    for (size_t b = a + 1; b < rects_.size(); ++b) {
      // Negative when the two overlap enough: two 10 x 10 squares sharing half their area unite to
      // 150, a growth of -50.
      const int64_t growth = area(unite(rects_[a], rects_[b])) - area(rects_[a]) - area(rects_[b]);
      if (growth < bestGrowth) {
        bestGrowth = growth;
        bestA = a;
        bestB = b;
      }
    }
  }
  rects_[bestA] = unite(rects_[bestA], rects_[bestB]);
  // bestB is the later of the two, so erasing it leaves bestA in place.
  rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(bestB));
}

std::vector<RECTL> DirtyRects::take() {
  return std::exchange(rects_, {});
}

}  // namespace dv::raster
