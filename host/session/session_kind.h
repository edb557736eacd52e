// Which kind of graphical session the program runs in, told from the environment the
// way SDL and Xlib tell it: one answer for the display and the keyboard lights alike.
#pragma once

namespace host {

enum class SessionKind {
  x11,      // DISPLAY is set (an X server, or Xwayland beside a Wayland one)
  wayland,  // only WAYLAND_DISPLAY is set: no program may read the screen or set lights
  none,     // neither: a text console, or no display at all
};

SessionKind sessionKind();

// The display a saver shows on. Where a Wayland compositor runs it is the compositor
// itself, even with DISPLAY set: an X server beside it (Xwayland) shows only its own
// clients' windows, lies under the compositor's panels and covers one output's worth
// at best. An X window given to draw into (XScreenSaver's) needs X, whatever else runs.
SessionKind saverDisplay(bool xWindowGiven);

}  // namespace host
