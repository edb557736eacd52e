// The Caps Lock, Scroll Lock and Num Lock lights of an X display, through XKB.
#pragma once

#include <memory>
#include <string>

#include "real_lights.h"

namespace host::leds {

enum class X11Method {
  // Lights alone: an indicator that only follows its lock state has its map cleared
  // while the backend runs, and the lock state is never touched.
  lightsAlone,
  // Such indicators follow their lock state, which is changed and put back.
  lockState,
};

// Opens the display (null: $DISPLAY) and saves its lights and locked modifiers.
// Null, with an error, when there is no display or it has no keyboard extension.
std::unique_ptr<RealLights> openX11Lights(const char* displayName, X11Method method,
                                          std::string& error);

// The keyboard of a display name, as RealLights::keyboard() names it: the server's
// number, and its host where it is not this machine (":0", ":0.1" and "unix:0" are all
// "x11-0"; "far.example:2" is "x11-far.example-2").
std::string keyboardOfDisplay(const std::string& displayName);

// Puts back a state that savedState() of an X11 backend wrote.
bool restoreX11Lights(const std::string& savedState, std::string& message);

}  // namespace host::leds
