// Where the keyboard lights go while a module runs.
#pragma once

#include <optional>
#include <string>

namespace host {

enum class LightsKind { simulated, x11, console, automatic };

std::optional<LightsKind> lightsKindFromName(const std::string& name);
const char* lightsKindName(LightsKind kind);

// Installs the keyboard backend for the kind; false with a message when it cannot.
bool selectLights(LightsKind kind, std::string& error);

}  // namespace host
