/*
 * Marks the tiles that areas touch, a bit each, and turns runs of tiles back into pels. reset must
 * set the size before areas are added, since add clips to it; clear keeps the size.
 */
#include "display/tile_set.h"

#include <algorithm>

namespace host::display {

void TileSet::reset(int32_t width, int32_t height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  columns_ = (width_ + (1 << shift) - 1) >> shift;
  rows_ = (height_ + (1 << shift) - 1) >> shift;
  // Each row starts on a fresh word, so 70 columns take two words and no run crosses from one row
  // into the next.
  wordsPerRow_ = (static_cast<size_t>(columns_) + 63) / 64;
  bits_.assign(wordsPerRow_ * static_cast<size_t>(rows_), 0);
}

void TileSet::clear() {
  std::fill(bits_.begin(), bits_.end(), 0);
}

void TileSet::add(const PelArea& area) {
  const int32_t left = std::max(area.left, 0);
  const int32_t top = std::max(area.top, 0);
  const int32_t right = std::min(area.left + area.columns, width_);
  const int32_t bottom = std::min(area.top + area.rows, height_);
  if (right <= left || bottom <= top) return;
  const int32_t firstColumn = left >> shift;
  const int32_t endColumn = ((right - 1) >> shift) + 1;
  for (int32_t row = top >> shift; row <= (bottom - 1) >> shift; ++row) {
    uint64_t* words = bits_.data() + static_cast<size_t>(row) * wordsPerRow_;
    for (int32_t column = firstColumn; column < endColumn;) {
      const int32_t bit = column % 64;
      const int32_t count = std::min(64 - bit, endColumn - column);
      // Shifting a 64-bit value by 64 is undefined, so a full word is a case of its own. Columns
      // 60 to 69 take two passes: 4 bits from bit 60, then 6 from bit 0.
      const uint64_t ones = count == 64 ? ~uint64_t{0} : ((uint64_t{1} << count) - 1);
      words[column / 64] |= ones << bit;
      column += count;
    }
  }
}

void TileSet::addAll() {
  add({0, 0, width_, height_});
}

void TileSet::add(const TileSet& other) {
  // Goes by this set's word count, so the other must be over an image of the same size.
  for (size_t i = 0; i < bits_.size(); ++i) bits_[i] |= other.bits_[i];
}

PelArea TileSet::runArea(int32_t row, int32_t first, int32_t end) const {
  const int32_t left = first << shift;
  const int32_t top = row << shift;
  return {left, top, std::min(end << shift, width_) - left,
          std::min(top + (1 << shift), height_) - top};
}

}  // namespace host::display
