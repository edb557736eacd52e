// The areas of the screen changed since a presenter last looked, as a grid of tiles.
#pragma once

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
  // Marks the tiles the rectangle touches; the part off the screen is ignored.
  void add(const RECTL& rect);
  bool empty() const { return !any_; }
  // The runs of marked tiles of each tile row, clipped to the screen, with a run that
  // repeats the one of the row below joined to it; clears every mark.
  std::vector<RECTL> take();

 private:
  void markRow(int32_t tileRow, int32_t first, int32_t last);

  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t columns_ = 0;
  int32_t rows_ = 0;
  int32_t wordsPerRow_ = 0;
  std::vector<uint64_t> bits_;
  bool any_ = false;
};

}  // namespace dv::raster
