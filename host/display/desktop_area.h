// The area that every monitor together shows: a full-screen saver covers all of it, as
// one picture, so that no monitor is left showing the desktop.
#pragma once

#include <optional>
#include <vector>

namespace host::display {

struct MonitorBounds {
  int x = 0;  // on the desktop, y down
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const MonitorBounds&) const = default;
};

// The smallest rectangle that holds every monitor; none for an empty list. Parts of it
// that no monitor shows (monitors of different heights) are drawn but never seen.
std::optional<MonitorBounds> desktopArea(const std::vector<MonitorBounds>& monitors);

// The heads that several descriptions of one screen give together: each once, empty
// ones left out, and a head that lies wholly inside another (a monitor of a screen
// that is also reported whole) left out too, in the order first given.
std::vector<MonitorBounds> distinctHeads(const std::vector<MonitorBounds>& described);

}  // namespace host::display
