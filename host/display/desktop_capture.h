// The picture that lies under the saver window on X11: what the screen showed before
// the window opened.
#pragma once

#include <optional>
#include <string>

#include "dormivue/host/picture.h"

namespace host::display {

struct CaptureArea {
  int32_t x = 0;  // screen coordinates, y down
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// The root window's pels in area (clipped to the root); empty with the reason in error
// where X gives none (no X display, Wayland, an unusual visual).
std::optional<dv::Picture> captureRootArea(const CaptureArea& area, std::string& error);

// A window's own contents as it stands.
std::optional<dv::Picture> captureWindow(uint64_t windowId, std::string& error);
// Whether the X server knows the window; asked before drawing into a window given by
// identifier, since Xlib's own report of a bad one says nothing to a user.
bool windowExists(uint64_t windowId);

// The root window of the default display; 0 when there is no X display.
uint64_t rootWindowId();

}  // namespace host::display
