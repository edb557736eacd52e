/*
 * Rectangle arithmetic on monitor bounds, without state: one function for the box around all of
 * them, one for the list without repeats. Both pass over monitors with no width or height.
 */
#include "display/desktop_area.h"

#include <algorithm>

namespace host::display {

// The first usable monitor seeds the area, so the origin is not drawn in when no monitor lies
// there. 1920x1080 at (0,0) and 1280x1024 at (1920,0) give 3200x1080.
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
    const int right = std::max(area->x + area->width, m.x + m.width);
    const int bottom = std::max(area->y + area->height, m.y + m.height);
    area = MonitorBounds{left, top, right - left, bottom - top};
  }
  return area;
}

namespace {

// Shared edges count as inside, so equal bounds are inside each other.
bool inside(const MonitorBounds& inner, const MonitorBounds& outer) {
  return inner.x >= outer.x && inner.y >= outer.y &&
         inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

}  // namespace

std::vector<MonitorBounds> distinctHeads(const std::vector<MonitorBounds>& described) {
  std::vector<MonitorBounds> heads;
  for (size_t i = 0; i < described.size(); ++i) {
    const MonitorBounds& head = described[i];
    if (head.width <= 0 || head.height <= 0) continue;
    bool covered = false;
    for (size_t j = 0; j < described.size() && !covered; ++j) {
      const MonitorBounds& other = described[j];
      // Compared with the whole input, not just the heads kept so far, so a larger head listed
      // later still removes a smaller one.
      if (j == i || other.width <= 0 || other.height <= 0 || !inside(head, other)) continue;
      // Of two equal heads the first is kept.
      covered = !(head == other) || j < i;
    }
    if (!covered) heads.push_back(head);
  }
  return heads;
}

}  // namespace host::display
