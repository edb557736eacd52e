/*
 * Keeps a copy of the screen in RGB and, given a mapper, in palette indices. captureWhole must
 * come first: it sizes both buffers, and captureChanges then refreshes only the dirty rectangles
 * in place.
 */
#include "recorder/screen_capture.h"
#include "dormivue/host/screen.h"

namespace host {

ScreenCapture::ScreenCapture(ColourMapper* mapper) : mapper_(mapper) {}

void ScreenCapture::captureWhole() {
  // Cleared before the copy, so that anything drawn between the two calls would be reported again,
  // not lost.
  dv::takeDirtyRects();
  dv::copyScreen(picture_);
  indexed_.assign(picture_.rgb.size(), 0);
  mapBox({0, 0, picture_.width, picture_.height});
}

std::vector<PelBox> ScreenCapture::captureChanges() {
  const PelBox screen{0, 0, picture_.width, picture_.height};
  std::vector<PelBox> changed;
  // On a screen 480 high, yBottom 10 and yTop 30 become rows 450 to 470; after clipping, the box
  // is turned back into platform rows for copyScreenRect.
  for (const RECTL& rect : dv::takeDirtyRects()) {
    // Platform rectangles count rows from the bottom.
    const PelBox box = intersect(
        {rect.xLeft, picture_.height - rect.yTop, rect.xRight, picture_.height - rect.yBottom},
        screen);
    if (box.empty()) continue;
    const RECTL clipped{box.left, picture_.height - box.bottom, box.right,
                        picture_.height - box.top};
    const size_t width = static_cast<size_t>(picture_.width);
    dv::copyScreenRect(
        clipped, picture_.rgb.data() + static_cast<size_t>(box.top) * width + box.left, width);
    mapBox(box);
    changed.push_back(box);
  }
  return changed;
}

void ScreenCapture::mapBox(const PelBox& box) {
  // An empty box has no first pel to start the run with.
  if (mapper_ == nullptr || box.empty()) return;
  const size_t width = static_cast<size_t>(picture_.width);
  // Neighbouring pels mostly share a colour: skip the mapper's lookup for a run.
  uint32_t lastRgb = picture_.rgb[static_cast<size_t>(box.top) * width + box.left];
  uint8_t lastIndex = mapper_->indexOf(lastRgb);
  for (int32_t y = box.top; y < box.bottom; ++y) {
    const size_t row = static_cast<size_t>(y) * width;
    for (int32_t x = box.left; x < box.right; ++x) {
      const uint32_t rgb = picture_.rgb[row + x];
      if (rgb != lastRgb) {
        lastRgb = rgb;
        lastIndex = mapper_->indexOf(rgb);
      }
      indexed_[row + x] = lastIndex;
    }
  }
}

}  // namespace host
