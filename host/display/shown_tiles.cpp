/*
 * Keeps one bit for each 4 x 4 tile, set while the window is known to show that tile all black.
 * forget sizes the bits and clears them; noteSent and noteCopied record what went out, forgetArea
 * drops what was lost, and shownBlack asks whether sending can be skipped. These last four reach
 * their tiles through eachTile, which clips the area to the image.
 */
#include "display/shown_tiles.h"

#include <algorithm>

namespace host::display {

void ShownTiles::forget(int32_t width, int32_t height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  // Rounded up, so that a partial tile at the edge counts: 10 pels give (10 + 3) >> 2 = 3 tiles.
  columns_ = (width_ + (1 << shift) - 1) >> shift;
  const int32_t rows = (height_ + (1 << shift) - 1) >> shift;
  black_.assign((static_cast<size_t>(columns_) * static_cast<size_t>(rows) + 63) / 64, 0);
}

// Whether every pel of the tile inside the image is black (the colour bits; the image's
// unused top byte is not looked at).
bool ShownTiles::isBlack(const uint32_t* image, size_t stride, int32_t column, int32_t row) const {
  const int32_t left = column << shift;
  const int32_t top = row << shift;
  const int32_t right = std::min(left + (1 << shift), width_);
  const int32_t bottom = std::min(top + (1 << shift), height_);
  uint32_t any = 0;
  for (int32_t y = top; y < bottom; ++y) {
    const uint32_t* line = image + static_cast<size_t>(y) * stride;
    for (int32_t x = left; x < right; ++x) any |= line[x];
  }
  return (any & 0xFFFFFF) == 0;
}

// Calls visit(column, row) for each tile the area touches, while it returns true.
template <class Visit>
bool ShownTiles::eachTile(const Area& area, Visit visit) const {
  const int32_t left = std::max(area.left, 0);
  const int32_t top = std::max(area.top, 0);
  const int32_t right = std::min(area.left + area.columns, width_);
  const int32_t bottom = std::min(area.top + area.rows, height_);
  // An area with nothing inside the image counts as fully visited, so shownBlack answers true for
  // it; before forget has set a size, that is so for every area.
  if (right <= left || bottom <= top) return true;
  for (int32_t row = top >> shift; row <= (bottom - 1) >> shift; ++row) {
    for (int32_t column = left >> shift; column <= (right - 1) >> shift; ++column) {
      if (!visit(column, row)) return false;
    }
  }
  return true;
}

void ShownTiles::forgetArea(const Area& area) {
  eachTile(area, [&](int32_t column, int32_t row) {
    const size_t tile = indexOf(column, row);
    black_[tile / 64] &= ~(uint64_t{1} << (tile % 64));
    return true;
  });
}

bool ShownTiles::shownBlack(const Area& area) const {
  return eachTile(area, [&](int32_t column, int32_t row) {
    const size_t tile = indexOf(column, row);
    return ((black_[tile / 64] >> (tile % 64)) & 1) != 0;
  });
}

void ShownTiles::noteSent(const uint32_t* image, size_t stride, const Area& area) {
  eachTile(area, [&](int32_t column, int32_t row) {
    const size_t tile = indexOf(column, row);
    const uint64_t bit = uint64_t{1} << (tile % 64);
    // The whole tile is read, also its pels outside the area, so one lit pel beside the area keeps
    // the bit clear.
    if (isBlack(image, stride, column, row)) {
      black_[tile / 64] |= bit;
    } else {
      black_[tile / 64] &= ~bit;
    }
    return true;
  });
}

void ShownTiles::noteCopied(const ShownTiles& other, const Area& area) {
  eachTile(area, [&](int32_t column, int32_t row) {
    const size_t tile = indexOf(column, row);
    const uint64_t bit = uint64_t{1} << (tile % 64);
    // The index comes from this object's columns but is used on both bit sets, hence the need for
    // equal sizes.
    black_[tile / 64] = (black_[tile / 64] & ~bit) | (other.black_[tile / 64] & bit);
    return true;
  });
}

}  // namespace host::display
