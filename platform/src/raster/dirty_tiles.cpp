/*
 * Keeps a bitmap of changed tiles, a row of 64-bit words for each tile row, and turns it back into
 * rectangles. resize has to come before marks can land, since they are clipped to the width and
 * height it sets. take reads and clears the rows from the bottom up, splits each into runs and
 * lengthens a rectangle as long as the next row repeats its run exactly.
 */
#include "raster/dirty_tiles.h"

#include <algorithm>
#include <bit>

namespace dv::raster {
namespace {

struct Run {
  int32_t first = 0;  // tile columns, last one excluded
  int32_t end = 0;
};

// The runs of set bits in one tile row, left to right.
void runsOf(const uint64_t* words, int32_t wordCount, std::vector<Run>& out) {
  out.clear();
  int32_t column = 0;
  const int32_t total = wordCount * 64;
  auto bitAt = [&](int32_t c) { return (words[c >> 6] >> (c & 63)) & 1; };
  while (column < total) {
    const uint64_t rest = words[column >> 6] >> (column & 63);
    if (rest == 0) {
      column = (column | 63) + 1;
      continue;
    }
    column += std::countr_zero(rest);
    Run run{column, column};
    while (run.end < total && bitAt(run.end)) {
      // The shift brings zeros in at the top, which the inversion turns into ones, so the count
      // stops at the end of the word; zero is left only for a full word read from bit 0.
      const uint64_t ones = ~(words[run.end >> 6] >> (run.end & 63));
      run.end += ones == 0 ? 64 - (run.end & 63) : std::countr_zero(ones);
    }
    out.push_back(run);
    column = run.end;
  }
}

}  // namespace

void DirtyTiles::resize(int32_t width, int32_t height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  columns_ = (width_ + tileSize - 1) >> tileShift;
  rows_ = (height_ + tileSize - 1) >> tileShift;
  wordsPerRow_ = (columns_ + 63) / 64;
  bits_.assign(static_cast<size_t>(wordsPerRow_) * static_cast<size_t>(rows_), 0);
  any_ = false;
}

// Rows of a rectangle that spans more than one word of tiles.
void DirtyTiles::markWide(int32_t firstRow, int32_t lastRow, int32_t first, int32_t last) {
  for (int32_t row = firstRow; row <= lastRow; ++row) {
    uint64_t* words = bits_.data() + static_cast<size_t>(row) * wordsPerRow_;
    // Tiles 60 to 130 set bits 60..63 of word 0, all of word 1 and bits 0..2 of word 2.
    for (int32_t word = first >> 6; word <= last >> 6; ++word) {
      const int32_t low = word == first >> 6 ? first & 63 : 0;
      const int32_t high = word == last >> 6 ? last & 63 : 63;
      words[word] |= bitSpan(low, high);
    }
  }
}

std::vector<RECTL> DirtyTiles::take() {
  std::vector<RECTL> out;
  if (!any_) return out;
  // Indices into out of the rectangles that end at the row below, by column.
  std::vector<size_t> below;
  std::vector<size_t> current;
  std::vector<Run> runs;
  for (int32_t row = 0; row < rows_; ++row) {
    uint64_t* words = bits_.data() + static_cast<size_t>(row) * wordsPerRow_;
    runsOf(words, wordsPerRow_, runs);
    std::fill(words, words + wordsPerRow_, 0);
    const int32_t yBottom = row << tileShift;
    const int32_t yTop = std::min(yBottom + tileSize, height_);
    current.clear();
    // Both lists run left to right, so b never has to go back within a row.
    size_t b = 0;
    for (const Run& run : runs) {
      const int32_t xLeft = run.first << tileShift;
      const int32_t xRight = std::min(run.end << tileShift, width_);
      while (b < below.size() && out[below[b]].xLeft < xLeft) ++b;
      // Both sides must match, or the joined rectangle would take in unmarked tiles or miss marked
      // ones.
      if (b < below.size() && out[below[b]].xLeft == xLeft && out[below[b]].xRight == xRight) {
        out[below[b]].yTop = yTop;
        current.push_back(below[b]);
      } else {
        current.push_back(out.size());
        out.push_back(RECTL{xLeft, yBottom, xRight, yTop});
      }
    }
    std::swap(below, current);
  }
  any_ = false;
  return out;
}

}  // namespace dv::raster
