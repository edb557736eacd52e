// The lock lights of the Linux text console the program runs on.
#pragma once

#include <memory>
#include <string>

#include "real_lights.h"

namespace host::leds {

// The controlling terminal, if it is a virtual console the user may set the lights
// of (the kernel allows it on one's own console); null with an error otherwise.
std::unique_ptr<RealLights> openConsoleLights(std::string& error);

// Hands the lights of the console that savedState() names back to its lock state.
bool restoreConsoleLights(const std::string& savedState, std::string& message);

}  // namespace host::leds
