#include "lights_choice.h"

#include "dormivue/inspect.h"

namespace host {

std::optional<LightsKind> lightsKindFromName(const std::string& name) {
  if (name == "simulated") return LightsKind::simulated;
  if (name == "x11") return LightsKind::x11;
  if (name == "console") return LightsKind::console;
  if (name == "auto") return LightsKind::automatic;
  return std::nullopt;
}

const char* lightsKindName(LightsKind kind) {
  switch (kind) {
    case LightsKind::simulated:
      return "simulated";
    case LightsKind::x11:
      return "x11";
    case LightsKind::console:
      return "console";
    case LightsKind::automatic:
      return "auto";
  }
  return "simulated";
}

// The X11 and console backends live in host/leds/; until they are wired in here,
// every kind gets the simulated lights.
bool selectLights(LightsKind, std::string&) {
  dv::setKeyboardBackend(nullptr);
  return true;
}

}  // namespace host
