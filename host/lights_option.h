// The --leds option: where the keyboard lights go while a module runs.
#pragma once

#include <optional>
#include <string>

namespace host {
namespace display {
class OverlaySource;
}

enum class LightsKind { simulated, x11, console, automatic };

std::optional<LightsKind> lightsKindFromName(const std::string& name);
const char* lightsKindName(LightsKind kind);

// Installs the keyboard backend for the kind (call it after the clock mode is set).
// Real lights that cannot be had leave the simulated ones, with one line on stderr
// saying why. After SAVER_STOP the caller puts the lights back with
// dv::setKeyboardBackend(nullptr), on every way out.
void selectLights(LightsKind kind);
// For a preview: the lights are drawn in its pane, whatever the kind (one line says
// so when real ones were asked for by name).
void selectPreviewLights(LightsKind kind, display::OverlaySource& pane);

}  // namespace host
