// The column that a recording of a module that drives the keyboard lights shows at
// the right of the screen: the strip of the three lights at its top, the strip's
// background below it. A screen lower than the strip gets black rows beneath.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "dormivue/host/lights.h"
#include "dormivue/host/picture.h"
#include "light_strip.h"
#include "recorder/palette.h"
#include "recorder/pel_box.h"

namespace host {

constexpr int32_t lightColumnWidth = host::leds::lightStripWidth;

// Every colour the column uses, for the recording's palette.
const std::vector<uint32_t>& lightColumnColours();

// The recorded picture's size for a screen of that size, the column included.
int32_t framedWidth(int32_t screenWidth);
int32_t framedHeight(int32_t screenHeight);

// The screen with the column for `lights` beside it (pictures stored top row first).
dv::Picture besideLightColumn(const dv::Picture& screen, const dv::LightState& lights);

// The indexed frames of a GIF with the column: the screen's palette indices at the
// left, the column's at the right, each updated only where it changed.
class FramedScreen {
 public:
  FramedScreen(int32_t screenWidth, int32_t screenHeight, ColourMapper& mapper);

  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  const std::vector<uint8_t>& indexed() const { return indexed_; }

  // Copies `box` of the screen's indices (top row first, the screen's width wide).
  void copyScreen(const std::vector<uint8_t>& screen, const PelBox& box);
  // Redraws the column when the lights differ from those it shows; returns the box it
  // drew (empty when they were the same).
  PelBox showLights(const dv::LightState& lights);

 private:
  ColourMapper& mapper_;
  int32_t screenWidth_;
  int32_t width_;
  int32_t height_;
  std::vector<uint8_t> indexed_;
  std::optional<dv::LightState> shown_;
};

}  // namespace host
