// The heads of an X screen as the server itself describes them. SDL builds its display
// list from RandR's outputs alone, and misses heads that only RandR's monitors or
// Xinerama know (Xephyr's second screen under +xinerama, a monitor xrandr --setmonitor
// made): a saver covering SDL's displays alone would leave them showing the desktop.
#pragma once

#include <vector>

#include "display/desktop_area.h"

namespace host::display {

// RandR's monitors and Xinerama's screens on $DISPLAY, read through a connection of
// its own; none where neither extension answers.
std::vector<MonitorBounds> xHeads();

}  // namespace host::display
