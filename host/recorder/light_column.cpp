/*
 * Puts the light column to the right of a screen in two ways. besideLightColumn builds a complete
 * RGB picture, while FramedScreen keeps one indexed frame and updates parts of it: copyScreen
 * fills the left side and showLights the right. Both take their size from framedWidth and
 * framedHeight and draw the column with drawLightColumn, so the two forms have the same layout.
 */
#include "recorder/light_column.h"

#include <algorithm>

namespace host {
namespace {

constexpr uint32_t belowScreen = 0x000000;

bool sameLights(const dv::LightState& a, const dv::LightState& b) {
  return a.caps == b.caps && a.scroll == b.scroll && a.num == b.num;
}

// The height must be at least that of the strip, which framedHeight ensures; otherwise the copy
// would run past the column.
dv::Picture drawLightColumn(const dv::LightState& lights, int32_t height) {
  const dv::Picture strip = host::leds::drawLightStrip(lights);
  dv::Picture column;
  column.width = lightColumnWidth;
  column.height = height;
  column.rgb.assign(static_cast<size_t>(column.width) * static_cast<size_t>(height),
                    host::leds::stripBackground);
  // One copy is enough because strip and column have the same width, so their rows line up.
  std::copy(strip.rgb.begin(), strip.rgb.end(), column.rgb.begin());
  return column;
}

}  // namespace

const std::vector<uint32_t>& lightColumnColours() {
  static const std::vector<uint32_t> colours{host::leds::stripBackground, host::leds::lampGreen,
                                             host::leds::lampAmber, host::leds::lampOff,
                                             host::leds::stripLetter};
  return colours;
}

int32_t framedWidth(int32_t screenWidth) {
  return screenWidth + lightColumnWidth;
}

int32_t framedHeight(int32_t screenHeight) {
  return std::max(screenHeight, host::leds::lightStripHeight);
}

dv::Picture besideLightColumn(const dv::Picture& screen, const dv::LightState& lights) {
  dv::Picture framed;
  framed.width = framedWidth(screen.width);
  framed.height = framedHeight(screen.height);
  // This colour remains visible only to the left of the column in rows below the screen;
  // everything else is overwritten.
  framed.rgb.assign(static_cast<size_t>(framed.width) * static_cast<size_t>(framed.height),
                    belowScreen);
  const dv::Picture column = drawLightColumn(lights, framed.height);
  for (int32_t y = 0; y < framed.height; ++y) {
    auto row = framed.rgb.begin() + static_cast<ptrdiff_t>(y) * framed.width;
    if (y < screen.height) {
      const auto from = screen.rgb.begin() + static_cast<ptrdiff_t>(y) * screen.width;
      std::copy(from, from + screen.width, row);
    }
    const auto from = column.rgb.begin() + static_cast<ptrdiff_t>(y) * column.width;
    std::copy(from, from + column.width, row + screen.width);
  }
  return framed;
}

// indexed_ is sized from width_ and height_, so they must stay declared before it. The mapper is
// kept by reference and must outlive this object.
FramedScreen::FramedScreen(int32_t screenWidth, int32_t screenHeight, ColourMapper& mapper)
    : mapper_(mapper),
      screenWidth_(screenWidth),
      width_(framedWidth(screenWidth)),
      height_(framedHeight(screenHeight)),
      indexed_(static_cast<size_t>(width_) * static_cast<size_t>(height_),
               mapper.indexOf(belowScreen)) {}

// The box is not clipped and must lie within the screen. Rows are copied one by one because the
// source is screenWidth_ wide and the target width_ wide.
void FramedScreen::copyScreen(const std::vector<uint8_t>& screen, const PelBox& box) {
  for (int32_t y = box.top; y < box.bottom; ++y) {
    const auto from = screen.begin() + static_cast<ptrdiff_t>(y) * screenWidth_ + box.left;
    std::copy(from, from + box.width(),
              indexed_.begin() + static_cast<ptrdiff_t>(y) * width_ + box.left);
  }
}

PelBox FramedScreen::showLights(const dv::LightState& lights) {
  // shown_ is empty at first, so the first call draws the column whatever the lights are.
  if (shown_ && sameLights(*shown_, lights)) return {};
  shown_ = lights;
  const dv::Picture column = drawLightColumn(lights, height_);
  for (int32_t y = 0; y < height_; ++y) {
    for (int32_t x = 0; x < column.width; ++x) {
      indexed_[static_cast<size_t>(y) * width_ + screenWidth_ + x] =
          mapper_.indexOf(column.rgb[static_cast<size_t>(y) * column.width + x]);
    }
  }
  // The whole column, in the coordinates of the framed picture, ready to be passed on as a changed
  // box.
  return {screenWidth_, 0, width_, height_};
}

}  // namespace host
