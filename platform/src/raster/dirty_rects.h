// The areas of the screen changed since a presenter last looked.
#pragma once

#include <vector>

#include "dormivue/types.h"

namespace dv::raster {

// A short list: when it grows past maxRects, the two rectangles whose bounding box
// adds the least area are merged, so that far-apart small changes stay small.
class DirtyRects {
 public:
  static constexpr size_t maxRects = 16;

  void add(const RECTL& rect);
  std::vector<RECTL> take();
  void clear() { rects_.clear(); }

 private:
  void mergeCheapestPair();
  std::vector<RECTL> rects_;
};

}  // namespace dv::raster
