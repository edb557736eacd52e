/*
 * Places a picture in a window's top right corner, draws the part of it that an area covers, and
 * passes new pictures between threads under a lock.
 */
#include "display/window_overlay.h"

#include <algorithm>
#include <utility>

#include "display/wake_up.h"

namespace host::display {

std::optional<Overlay> overlayInCorner(dv::Picture picture, int32_t windowWidth,
                                       int32_t windowHeight) {
  if (picture.width <= 0 || picture.width > windowWidth || picture.height > windowHeight) {
    return std::nullopt;
  }
  // A picture 200 wide in a window of 1280 starts at 1080.
  const int32_t left = windowWidth - picture.width;
  return Overlay{std::move(picture), left, 0};
}

void drawOverlay(const Overlay& overlay, const PelArea& area, uint32_t* pels, size_t stride) {
  const PelArea o = overlay.area();
  const int32_t left = std::max(o.left, area.left);
  const int32_t top = std::max(o.top, area.top);
  const int32_t right = std::min(o.left + o.columns, area.left + area.columns);
  const int32_t bottom = std::min(o.top + o.rows, area.top + area.rows);
  for (int32_t y = top; y < bottom; ++y) {
    const uint32_t* from = overlay.picture.rgb.data() +
                           static_cast<size_t>(y - o.top) * static_cast<size_t>(o.columns) +
                           static_cast<size_t>(left - o.left);
    uint32_t* to =
        pels + static_cast<size_t>(y - area.top) * stride + static_cast<size_t>(left - area.left);
    // Without a common column the width would be negative; the maximum makes it copy nothing.
    std::copy(from, from + std::max(0, right - left), to);
  }
}

// A newer picture replaces one not yet taken. The lock is released before the wake-up, so the
// woken loop need not wait for it.
void OverlaySource::offer(dv::Picture picture) {
  {
    std::lock_guard guard(lock_);
    offered_ = std::move(picture);
  }
  wakePresentationLoop();
}

// Empties the slot, so each offer is taken once.
std::optional<dv::Picture> OverlaySource::take() {
  std::lock_guard guard(lock_);
  return std::exchange(offered_, std::nullopt);
}

}  // namespace host::display
