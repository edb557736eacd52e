// The chooser, and the backend that reads a keyboard's real lights from the start and
// takes them, with its lock and state file, at the first set.
#include "lights_choice.h"

#include <optional>

#include "console_lights.h"
#include "lights_files.h"
#include "session/session_kind.h"
#include "x11_lights.h"

namespace host::leds {
namespace {

const char* const fallback = "; simulated lights";
const char* const drivenElsewhere = "another Dormivue process drives the keyboard lights";

// Why the lock could not be had (held: whenHeld; failed: failedPrefix and the reason),
// or nothing once it is taken.
std::optional<std::string> lockRefusal(LightsLock& lock, const std::string& whenHeld,
                                       const char* failedPrefix,
                                       std::chrono::milliseconds wait = {}) {
  std::string error;
  switch (lock.takeWithin(wait, error)) {
    case LightsLock::Result::taken:
      return std::nullopt;
    case LightsLock::Result::heldElsewhere:
      return whenHeld;
    case LightsLock::Result::failed:
      break;
  }
  return failedPrefix + error;
}

bool putBackSavedState(const std::string& state, std::string& message) {
  if (state.rfind("backend x11\n", 0) == 0) return restoreX11Lights(state, message);
  if (state.rfind("backend console\n", 0) == 0) return restoreConsoleLights(state, message);
  message = "the saved keyboard lights state is damaged";
  return false;
}

// Called with the keyboard's lock held: a state file now is one that a killed run left.
bool putBackLeftState(const LightsFiles& files, std::string& message) {
  std::string state, error;
  if (!readStateFile(files, state, error)) {
    message = error;
    return error.empty();
  }
  if (!putBackSavedState(state, message)) return false;
  removeStateFile(files);
  return true;
}

// The lights of one keyboard while its lock is held and its state is on disk.
class ExclusiveLights {
 public:
  ExclusiveLights(std::unique_ptr<LightsLock> lock, LightsFiles files,
                  std::unique_ptr<RealLights> lights)
      : lock_(std::move(lock)), files_(std::move(files)), lights_(std::move(lights)) {}
  ~ExclusiveLights() {
    std::string message;
    restore(message);
  }

  RealLights& lights() { return *lights_; }
  // The state file stays when the lights did not come back, for another try.
  bool restore(std::string& message) {
    const bool ok = lights_->restore(message);
    if (ok) removeStateFile(files_);
    return ok;
  }

 private:
  // Declared first, so that it is let go of last.
  std::unique_ptr<LightsLock> lock_;
  LightsFiles files_;
  std::unique_ptr<RealLights> lights_;
};

// The platform calls it with its keyboard lock held, one call at a time.
class ClaimedLights final : public dv::KeyboardBackend {
 public:
  ClaimedLights(std::unique_ptr<RealLights> reader, std::string folder, LightsNotice lateNotice,
                std::chrono::milliseconds lockWait)
      : reader_(std::move(reader)),
        files_{std::move(folder), reader_->keyboard()},
        lateNotice_(std::move(lateNotice)),
        lockWait_(lockWait) {}

  const char* name() const override { return simulated_ ? "simulated" : reader_->name(); }

  bool readLights(dv::LightState& out) override {
    if (simulated_) {
      out = *simulated_;
      return true;
    }
    const bool read = (owner_ ? owner_->lights() : *reader_).readLights(out);
    if (read) lastRead_ = out;
    return read;
  }

  bool writeLights(const dv::LightState& lights) override {
    if (!owner_ && !simulated_) claim();
    if (simulated_) {
      *simulated_ = lights;
      return true;
    }
    return owner_->lights().writeLights(lights);
  }

 private:
  void claim() {
    if (const auto refusal = takeLights()) {
      // The module goes on from the lights as it last read them.
      simulated_ = lastRead_;
      if (lateNotice_) lateNotice_(*refusal + fallback);
    }
  }

  // Why the lights could not be taken, or nothing once they are.
  std::optional<std::string> takeLights() {
    auto lock = std::make_unique<LightsLock>(files_);
    if (auto refusal = lockRefusal(*lock, drivenElsewhere, "keyboard lights: ", lockWait_)) {
      return refusal;
    }
    std::string message;
    if (!putBackLeftState(files_, message)) {
      return "keyboard lights: a killed run's state did not come back (" + message + ")";
    }
    // Opened again now that the lock is held: what an earlier owner put back since the
    // reader's start is the state to come back to.
    std::string error;
    std::unique_ptr<RealLights> lights = reader_->openAgain(error);
    if (!lights) return "keyboard lights: " + error;
    // Nothing is changed before the way back is on disk.
    if (!writeStateFile(files_, lights->savedState(), error)) return "keyboard lights: " + error;
    owner_ = std::make_unique<ExclusiveLights>(std::move(lock), files_, std::move(lights));
    return std::nullopt;
  }

  std::unique_ptr<RealLights> reader_;
  LightsFiles files_;
  LightsNotice lateNotice_;
  std::chrono::milliseconds lockWait_;
  dv::LightState lastRead_;
  std::optional<dv::LightState> simulated_;  // once the real lights could not be taken
  std::unique_ptr<ExclusiveLights> owner_;
};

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

// One keyboard's killed run: its state back, its file gone; false with the reason.
bool restoreKeyboard(const LightsFiles& files, std::string& message) {
  LightsLock lock(files);
  if (auto refusal = lockRefusal(
          lock,
          std::string(drivenElsewhere) + " of " + files.keyboard + " now and puts them back itself",
          "")) {
    message = *refusal;
    return false;
  }
  // A file gone meanwhile was taken by another restore.
  return putBackLeftState(files, message);
}

}  // namespace

std::unique_ptr<dv::KeyboardBackend> openLights(const std::string& kind, bool virtualClock,
                                                std::string& notice, LightsNotice lateNotice,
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
  std::string error;
  const auto folder = lightsFolder(error);
  if (!folder) {
    notice = "keyboard lights: " + error + fallback;
    return nullptr;
  }
  std::unique_ptr<RealLights> reader = openReal(kind, error);
  if (!reader) {
    notice = "keyboard lights: " + error + fallback;
    return nullptr;
  }
  return std::make_unique<ClaimedLights>(std::move(reader), *folder, std::move(lateNotice),
                                         lockWait);
}

bool restoreSavedLights(std::string& message) {
  std::string error;
  const auto folder = lightsFolder(error);
  if (!folder) {
    message = "keyboard lights: " + error;
    return false;
  }
  const std::vector<std::string> keyboards = keyboardsWithStateFiles(*folder);
  std::string failures;
  for (const std::string& keyboard : keyboards) {
    std::string why;
    if (restoreKeyboard(LightsFiles{*folder, keyboard}, why)) continue;
    failures += (failures.empty() ? "" : "; ") + why;
  }
  if (!failures.empty()) {
    message = failures;
    return false;
  }
  message = keyboards.empty() ? "no keyboard lights state was left to put back"
                              : "the keyboard lights are back as they were";
  return true;
}

bool readRealLights(LightsReading& reading, std::string& message) {
  if (waylandOnly()) {
    message = "a Wayland session lets no program read the keyboard lights";
    return false;
  }
  std::string error;
  const auto folder = lightsFolder(error);
  if (!folder) {
    message = "keyboard lights: " + error;
    return false;
  }
  std::unique_ptr<RealLights> lights = openReal("auto", error);
  if (!lights) {
    message = "keyboard lights: " + error;
    return false;
  }
  // A look that met a run's blinking would pass it off as the lights' state.
  const LightsFiles files{*folder, lights->keyboard()};
  LightsLock lock(files);
  if (auto refusal =
          lockRefusal(lock, std::string(drivenElsewhere) + " now", "keyboard lights: ")) {
    message = *refusal;
    return false;
  }
  std::string state;
  reading.stateLeft = readStateFile(files, state, error) || !error.empty();
  reading.backend = lights->name();
  if (!lights->readLights(reading.lights)) {
    message = "keyboard lights: cannot read the " + reading.backend + " lights";
    return false;
  }
  return true;
}

}  // namespace host::leds
