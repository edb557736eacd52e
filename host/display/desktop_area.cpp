/*
 * Joins the monitors' rectangles into one by growing a running rectangle edge by edge.
 */
#include "display/desktop_area.h"

#include <algorithm>

namespace host::display {

std::optional<MonitorBounds> desktopArea(const std::vector<MonitorBounds>& monitors) {
  std::optional<MonitorBounds> area;
  for (const MonitorBounds& m : monitors) {
    if (m.width <= 0 || m.height <= 0) continue;
    if (!area) {
      area = m;
      continue;
    }
    const int left = std::min(area->x, m.x);
    const int top = std::min(area->y, m.y);
    // Monitors of 1920x1080 at 0,0 and 1280x1024 at 1920,0 give right 3200 and bottom 1080.
    const int right = std::max(area->x + area->width, m.x + m.width);
    const int bottom = std::max(area->y + area->height, m.y + m.height);
    area = MonitorBounds{left, top, right - left, bottom - top};
  }
  return area;
}

}  // namespace host::display
