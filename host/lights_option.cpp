#include "lights_option.h"

#include <cstdio>

#include "dormivue/host/clock.h"
#include "dormivue/host/lights.h"
#include "leds/lights_choice.h"
#include "preview_lights.h"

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

// Real lights that cannot be had are no failure: the simulated ones take over, and
// the user is told once why.
void selectLights(LightsKind kind) {
  // XScreenSaver starts the next saver while the one it stopped may still be putting
  // its lights back (a ledwink stop takes up to about half a second).
  constexpr auto previousOwnerEnding = std::chrono::seconds(2);
  std::string notice;
  const bool virtualClock = dv::clockMode() == dv::ClockMode::virtualTime;
  const auto say = [](const std::string& line) {
    std::fprintf(stderr, "dormivue: %s\n", line.c_str());
  };
  auto backend =
      host::leds::openLights(lightsKindName(kind), virtualClock, notice, say, previousOwnerEnding);
  if (!notice.empty()) say(notice);
  dv::setKeyboardBackend(std::move(backend));
}

void selectPreviewLights(LightsKind kind, display::OverlaySource& pane) {
  if (kind == LightsKind::x11 || kind == LightsKind::console) {
    std::fprintf(stderr,
                 "dormivue: a preview shows the keyboard lights in its window and leaves the "
                 "real ones to the saver\n");
  }
  dv::setKeyboardBackend(previewLights(pane));
}

}  // namespace host
