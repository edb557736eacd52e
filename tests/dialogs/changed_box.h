// Where two pictures of the same size differ: screenshots of a window, or of an output.
#pragma once

#include <algorithm>
#include <cstddef>

namespace dvtest {

struct ChangedBox {
  int left, top, right, bottom;  // right and bottom exclusive
  bool empty() const { return left >= right; }
  int width() const { return right - left; }
  int height() const { return bottom - top; }
};

// Any picture with width, height and rgb, row 0 at the top.
template <class Picture>
ChangedBox changedBox(const Picture& a, const Picture& b) {
  ChangedBox box{a.width, a.height, 0, 0};
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      const size_t at = static_cast<size_t>(y) * static_cast<size_t>(a.width) + x;
      if (a.rgb[at] == b.rgb[at]) continue;
      box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
             std::max(box.bottom, y + 1)};
    }
  }
  return box;
}

}  // namespace dvtest
