// The chooser, and the wrapper that holds the lock and the state file for as long as
// real lights are driven.
#include "lights_choice.h"

#include <filesystem>
#include <optional>

#include "console_lights.h"
#include "lights_files.h"
#include "session/session_kind.h"
#include "x11_lights.h"

namespace host::leds {
namespace {

const char* const fallback = "; simulated lights";

class ExclusiveLights final : public RealLights {
 public:
  ExclusiveLights(std::unique_ptr<LightsLock> lock, std::unique_ptr<RealLights> lights)
      : lock_(std::move(lock)), lights_(std::move(lights)) {}
  ~ExclusiveLights() override {
    std::string message;
    restore(message);
  }

  const char* name() const override { return lights_->name(); }
  bool readLights(dv::LightState& out) override { return lights_->readLights(out); }
  bool writeLights(const dv::LightState& lights) override { return lights_->writeLights(lights); }

  // The state file stays when the lights did not come back, for another try.
  bool restore(std::string& message) override {
    const bool ok = lights_->restore(message);
    if (ok) removeStateFile();
    return ok;
  }
  std::string savedState() const override { return lights_->savedState(); }

 private:
  // Declared first, so that it is let go of last.
  std::unique_ptr<LightsLock> lock_;
  std::unique_ptr<RealLights> lights_;
};

bool putBackSavedState(const std::string& state, std::string& message) {
  if (state.rfind("backend x11\n", 0) == 0) return restoreX11Lights(state, message);
  if (state.rfind("backend console\n", 0) == 0) return restoreConsoleLights(state, message);
  message = "the saved keyboard lights state is damaged";
  return false;
}

// Called with the lock held: a state file now is one that a killed run left.
bool putBackLeftState(std::string& message) {
  std::string state, error;
  if (!readStateFile(state, error)) {
    message = error;
    return error.empty();
  }
  if (!putBackSavedState(state, message)) return false;
  removeStateFile();
  return true;
}

bool waylandOnly() {
  return sessionKind() == SessionKind::wayland;
}

std::unique_ptr<RealLights> openReal(const std::string& kind, std::string& error) {
  if (kind == "x11") return openX11Lights(nullptr, X11Method::lightsAlone, error);
  if (kind == "console") return openConsoleLights(error);
  if (sessionKind() == SessionKind::x11)
    return openX11Lights(nullptr, X11Method::lightsAlone, error);
  return openConsoleLights(error);
}

// Why the lock could not be had (held: whenHeld; failed: failedPrefix and the reason),
// or nothing once it is taken.
std::optional<std::string> lockRefusal(LightsLock& lock, const char* whenHeld,
                                       const char* failedPrefix,
                                       std::chrono::milliseconds wait = {}) {
  std::string error;
  switch (lock.takeWithin(wait, error)) {
    case LightsLock::Result::taken:
      return std::nullopt;
    case LightsLock::Result::heldElsewhere:
      return std::string(whenHeld);
    case LightsLock::Result::failed:
      break;
  }
  return failedPrefix + error;
}

}  // namespace

std::unique_ptr<dv::KeyboardBackend> openLights(const std::string& kind, bool virtualClock,
                                                std::string& notice,
                                                std::chrono::milliseconds lockWait) {
  notice.clear();
  if (kind == "simulated") return nullptr;
  if (kind != "x11" && kind != "console" && kind != "auto") {
    notice = "unknown keyboard lights '" + kind + "' (simulated, x11, console, auto)" + fallback;
    return nullptr;
  }
  if (virtualClock) {
    if (kind != "auto")
      notice =
          std::string("real keyboard lights are not driven under the virtual clock") + fallback;
    return nullptr;
  }
  if (kind != "console" && waylandOnly()) {
    notice = std::string("a Wayland session lets no program set the keyboard lights") + fallback;
    return nullptr;
  }
  auto lock = std::make_unique<LightsLock>();
  if (auto refusal = lockRefusal(*lock, "another Dormivue process drives the keyboard lights",
                                 "keyboard lights: ", lockWait)) {
    notice = *refusal + fallback;
    return nullptr;
  }
  std::string error;
  std::string message;
  if (!putBackLeftState(message)) {
    notice = "keyboard lights: a killed run's state did not come back (" + message + ")" + fallback;
    return nullptr;
  }
  std::unique_ptr<RealLights> lights = openReal(kind, error);
  if (!lights) {
    notice = "keyboard lights: " + error + fallback;
    return nullptr;
  }
  // Nothing is changed before the way back is on disk.
  if (!writeStateFile(lights->savedState(), error)) {
    notice = "keyboard lights: " + error + fallback;
    return nullptr;
  }
  return std::make_unique<ExclusiveLights>(std::move(lock), std::move(lights));
}

bool restoreSavedLights(std::string& message) {
  LightsLock lock;
  if (auto refusal = lockRefusal(
          lock, "another Dormivue process drives the keyboard lights now and puts them back itself",
          "")) {
    message = *refusal;
    return false;
  }
  std::string error;
  std::string state;
  if (!readStateFile(state, error)) {
    message = error.empty() ? "no keyboard lights state was left to put back" : error;
    return error.empty();
  }
  if (!putBackSavedState(state, message)) return false;
  removeStateFile();
  message = "the keyboard lights are back as they were";
  return true;
}

std::optional<std::string> restoreLightsLeftBehind() {
  std::error_code ignored;
  if (!std::filesystem::exists(stateFilePath(), ignored)) return std::nullopt;
  std::string message;
  restoreSavedLights(message);
  return message;
}

// The lock keeps the look from meeting a run that drives the lights (a console
// backend gives its lights back to the lock state when it closes).
bool readRealLights(LightsReading& reading, std::string& message) {
  LightsLock lock;
  if (auto refusal = lockRefusal(lock, "another Dormivue process drives the keyboard lights now",
                                 "keyboard lights: ")) {
    message = *refusal;
    return false;
  }
  std::string error;
  std::string state;
  reading.stateLeft = readStateFile(state, error) || !error.empty();
  if (waylandOnly()) {
    message = "a Wayland session lets no program read the keyboard lights";
    return false;
  }
  std::unique_ptr<RealLights> lights = openReal("auto", error);
  if (!lights) {
    message = "keyboard lights: " + error;
    return false;
  }
  reading.backend = lights->name();
  if (!lights->readLights(reading.lights)) {
    message = "keyboard lights: cannot read the " + reading.backend + " lights";
    return false;
  }
  return true;
}

}  // namespace host::leds
