// What the window is known to show, a 4 x 4 tile of the presented image at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "display/screen_area.h"

namespace host::display {

// A star field redraws the same tiles many times between two presents, and most of them
// end as they began, black. A tile is remembered, one bit, only when the window shows it
// all black, so that an area whose every tile is still all black need not be sent again;
// the bits stay few enough to stay in the cache.
class ShownTiles {
 public:
  using Area = PelArea;

  // Nothing known: every area is sent.
  void forget(int32_t width, int32_t height);
  // Nothing known of the tiles the area touches (the window lost them).
  void forgetArea(const Area& area);
  // True if the window is known to show every tile the area touches all black: then an
  // area that is still all black need be neither copied nor sent.
  bool shownBlack(const Area& area) const;
  // The area is being sent: its tiles show what the image holds.
  void noteSent(const uint32_t* image, size_t stride, const Area& area);
  // The area's tiles were copied whole from an image that `other` describes (of the
  // same size): they are known as there.
  void noteCopied(const ShownTiles& other, const Area& area);

 private:
  static constexpr int32_t shift = 2;

  bool isBlack(const uint32_t* image, size_t stride, int32_t column, int32_t row) const;
  size_t indexOf(int32_t column, int32_t row) const {
    return static_cast<size_t>(row) * static_cast<size_t>(columns_) + static_cast<size_t>(column);
  }
  template <class Visit>
  bool eachTile(const Area& area, Visit visit) const;

  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t columns_ = 0;
  std::vector<uint64_t> black_;  // a bit a tile: the window shows it all black
};

}  // namespace host::display
