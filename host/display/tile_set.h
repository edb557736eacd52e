// A set of the 4 x 4 tiles of an image (the same tiles as ShownTiles'), a bit a tile,
// each tile row in words of its own, handed out as runs of set tiles.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "display/screen_area.h"

namespace host::display {

class TileSet {
 public:
  static constexpr int32_t shift = 2;

  // Empty, over an image of that size.
  void reset(int32_t width, int32_t height);
  void clear();
  // Every tile that the area touches (clipped to the image).
  void add(const PelArea& area);
  void addAll();
  // Every tile of another set over the same image.
  void add(const TileSet& other);

  // Calls visit(area) for each run of tiles of a tile row that are in `a` and, as
  // `combine(wordOfA, wordOfB)` says, in or out of `b` (sets over one image); the area
  // is the run's pels, clipped to the image, top rows first.
  template <class Combine, class Visit>
  static void eachRun(const TileSet& a, const TileSet& b, Combine combine, Visit visit);
  template <class Visit>
  void eachRun(Visit visit) const {
    eachRun(
        *this, *this, [](uint64_t word, uint64_t) { return word; }, visit);
  }

 private:
  PelArea runArea(int32_t row, int32_t first, int32_t end) const;

  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t columns_ = 0;  // tiles a row
  int32_t rows_ = 0;
  size_t wordsPerRow_ = 0;
  std::vector<uint64_t> bits_;
};

template <class Combine, class Visit>
void TileSet::eachRun(const TileSet& a, const TileSet& b, Combine combine, Visit visit) {
  const auto from = [](uint64_t word, int32_t bit) { return bit >= 64 ? 0 : word >> bit << bit; };
  for (int32_t row = 0; row < a.rows_; ++row) {
    const size_t base = static_cast<size_t>(row) * a.wordsPerRow_;
    int32_t start = -1;  // the open run's first tile
    for (size_t w = 0; w < a.wordsPerRow_; ++w) {
      const uint64_t word = combine(a.bits_[base + w], b.bits_[base + w]) & a.bits_[base + w];
      const auto first = static_cast<int32_t>(w * 64);
      int32_t bit = 0;
      for (;;) {
        if (start < 0) {
          const uint64_t set = from(word, bit);
          if (set == 0) break;
          bit = std::countr_zero(set);
          start = first + bit;
        }
        const uint64_t gaps = from(~word, bit);
        if (gaps == 0) break;  // the run goes on into the next word
        bit = std::countr_zero(gaps);
        visit(a.runArea(row, start, first + bit));
        start = -1;
      }
    }
    if (start >= 0) visit(a.runArea(row, start, a.columns_));
  }
}

}  // namespace host::display
