// The picture that lies under the saver window on X11: what the screen showed before
// the window opened.
#pragma once

#include <cstdint>
#include <string>

namespace host::display {

struct CaptureArea {
  int32_t x = 0;  // screen coordinates, y down
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// The root window's pels in area (clipped to the root), or a window's own contents as it
// stands, made the screen's desktop under that name: painted straight on the screen
// where they have the screen's size, so that no picture of them is held, else set as
// the desktop picture. False with the reason in error where X gives none (no X display,
// Wayland, an unusual visual); the screen may then hold part of them, and the caller
// paints another desktop.
bool paintRootAreaOnScreen(const CaptureArea& area, const std::string& name, std::string& error);
bool paintWindowOnScreen(uint64_t windowId, const std::string& name, std::string& error);
// Whether the X server knows the window; asked before drawing into a window given by
// identifier, since Xlib's own report of a bad one says nothing to a user.
bool windowExists(uint64_t windowId);

// The root window of the default display; 0 when there is no X display.
uint64_t rootWindowId();

}  // namespace host::display
