// dormivue leds: a look at the real keyboard lights, and the way back after a run that
// was killed before it could put them back itself.
#include <cstdio>

#include "commands/commands.h"
#include "leds/lights_choice.h"

namespace host {
namespace {

const char* onOff(bool on) {
  return on ? "on" : "off";
}

int restoreLights() {
  std::string message;
  if (!leds::restoreSavedLights(message)) return reportFailure(message);
  std::printf("%s\n", message.c_str());
  return exitSuccess;
}

int showLights() {
  leds::LightsReading reading;
  std::string message;
  if (!leds::readRealLights(reading, message)) return reportFailure(message);
  std::printf("keyboard lights (%s): Caps Lock %s, Scroll Lock %s, Num Lock %s\n",
              reading.backend.c_str(), onOff(reading.lights.caps), onOff(reading.lights.scroll),
              onOff(reading.lights.num));
  if (reading.stateLeft) {
    std::printf(
        "a run that was killed left them changed: dormivue leds --restore puts them "
        "back\n");
  }
  return exitSuccess;
}

}  // namespace

int keyboardLightsCommand(const Options& options) {
  return options.restoreLights ? restoreLights() : showLights();
}

}  // namespace host
