// How the outputs of a Wayland compositor share the module's one screen: the screen is
// their union in the compositor's layout, in pels, and each output's surface shows its
// own part of it pel for pel, at the output's scale (its buffer scale), so that nothing
// is blurred by the compositor's scaling and nothing is cut.
//
// Where every output has the same scale, the screen is the layout times that scale and
// every part meets its neighbours. Where scales differ, each part starts at its
// output's position times the largest scale and is its own size in its own pels: no
// part overlaps another, and the room that a lower-scale output leaves between its part
// and the next is drawn but never seen, as between monitors of different heights.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "display/screen_area.h"

namespace host::display {

struct OutputPlacement {
  int32_t x = 0;  // the output's position in the compositor's layout (logical units)
  int32_t y = 0;
  int32_t width = 0;  // the surface's size on it, logical units
  int32_t height = 0;
  int32_t scale = 1;  // pels per logical unit
};

struct ScreenLayout {
  int32_t width = 0;  // the module's screen, pels
  int32_t height = 0;
  std::vector<PelArea> parts;  // each output's part, in the order given; empty for none
  bool operator==(const ScreenLayout&) const = default;
};

// None when no output has an area.
std::optional<ScreenLayout> screenLayout(const std::vector<OutputPlacement>& outputs);

}  // namespace host::display
