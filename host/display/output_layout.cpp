/*
 * Lays the shown outputs out as parts of one screen in two passes: the first finds the largest
 * scale and the layout's top left corner, the second places each part and grows the screen to
 * enclose it.
 */
#include "display/output_layout.h"

#include <algorithm>

namespace host::display {

std::optional<ScreenLayout> screenLayout(const std::vector<OutputPlacement>& outputs) {
  const auto shown = [](const OutputPlacement& o) { return o.width > 0 && o.height > 0; };
  if (std::none_of(outputs.begin(), outputs.end(), shown)) return std::nullopt;
  int32_t scale = 1;
  int32_t left = INT32_MAX;
  int32_t top = INT32_MAX;
  for (const OutputPlacement& o : outputs) {
    if (!shown(o)) continue;
    scale = std::max(scale, o.scale);
    left = std::min(left, o.x);
    top = std::min(top, o.y);
  }
  ScreenLayout layout;
  for (const OutputPlacement& o : outputs) {
    if (!shown(o)) {
      // The empty part keeps parts[i] matched to outputs[i].
      layout.parts.push_back({});
      continue;
    }
    const int32_t own = std::max(o.scale, 1);
    // Outputs at x -1920 (1920 wide, scale 1) and 0 (1280 wide, scale 2) start at 0 and 3840; the
    // screen is 6400 wide.
    const PelArea part{(o.x - left) * scale, (o.y - top) * scale, o.width * own, o.height * own};
    layout.width = std::max(layout.width, part.left + part.columns);
    layout.height = std::max(layout.height, part.top + part.rows);
    layout.parts.push_back(part);
  }
  return layout;
}

}  // namespace host::display
