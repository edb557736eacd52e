// A small picture that a window shows over the screen in its top right corner: a
// preview's keyboard lights, which another thread changes while the saver runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>

#include "display/screen_area.h"
#include "dormivue/host/picture.h"

namespace host::display {

struct Overlay {
  dv::Picture picture;
  int32_t left = 0;  // in the window's pels, y down
  int32_t top = 0;
  PelArea area() const { return {left, top, picture.width, picture.height}; }
};

// The top right corner of a window of that size; none when the picture does not fit.
std::optional<Overlay> overlayInCorner(dv::Picture picture, int32_t windowWidth,
                                       int32_t windowHeight);

// Draws the part of the overlay that lies in `area` into pels, which hold the area
// from its top left corner on, `stride` pels a row.
void drawOverlay(const Overlay& overlay, const PelArea& area, uint32_t* pels, size_t stride);

// Hands a picture from any thread to the window, which takes it on the host thread.
class OverlaySource {
 public:
  // Wakes the presentation loop, so that the window shows it at the next refresh.
  void offer(dv::Picture picture);
  std::optional<dv::Picture> take();

 private:
  std::mutex lock_;
  std::optional<dv::Picture> offered_;
};

}  // namespace host::display
