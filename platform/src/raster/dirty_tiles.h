// The areas of the screen changed since a presenter last looked, as a grid of tiles.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "dormivue/types.h"

namespace dv::raster {

// One bit per tile, so that marking costs the same whether the screen holds one change
// or thousands, and a few far-apart changes never grow into one box between them.
class DirtyTiles {
 public:
  static constexpr int32_t tileShift = 2;
  static constexpr int32_t tileSize = 1 << tileShift;

  // Forgets every mark.
  void resize(int32_t width, int32_t height);
  // Marks the tiles the rectangle touches; the part off the screen is ignored. Inline,
  // since a line marks its tiles piece by piece: most calls mark one or two tiles.
  void add(const RECTL& rect) {
    const int32_t left = std::max(rect.xLeft, 0);
    const int32_t bottom = std::max(rect.yBottom, 0);
    const int32_t right = std::min(rect.xRight, width_);
    const int32_t top = std::min(rect.yTop, height_);
    if (right <= left || top <= bottom) return;
    const int32_t first = left >> tileShift;
    const int32_t last = (right - 1) >> tileShift;
    const int32_t firstRow = bottom >> tileShift;
    const int32_t lastRow = (top - 1) >> tileShift;
    any_ = true;
    if (first >> 6 != last >> 6) {
      markWide(firstRow, lastRow, first, last);
      return;
    }
    const uint64_t bits = bitSpan(first & 63, last & 63);
    uint64_t* word = bits_.data() + static_cast<size_t>(firstRow) * wordsPerRow_ + (first >> 6);
    for (int32_t row = firstRow; row <= lastRow; ++row, word += wordsPerRow_) *word |= bits;
  }
  bool empty() const { return !any_; }
  // The runs of marked tiles of each tile row, clipped to the screen, with a run that
  // repeats the one of the row below joined to it; clears every mark.
  std::vector<RECTL> take();

 private:
  // Bits first..last (inclusive, both inside one word) set.
  static uint64_t bitSpan(int32_t first, int32_t last) {
    const uint64_t upTo = last == 63 ? ~uint64_t{0} : (uint64_t{1} << (last + 1)) - 1;
    return upTo & ~((uint64_t{1} << first) - 1);
  }
  void markWide(int32_t firstRow, int32_t lastRow, int32_t first, int32_t last);

  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t columns_ = 0;
  int32_t rows_ = 0;
  int32_t wordsPerRow_ = 0;
  std::vector<uint64_t> bits_;
  bool any_ = false;
};

}  // namespace dv::raster
