// The host's side of the keyboard lights: where the lock lights go, and what was set.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "dormivue/types.h"

namespace dv {

struct LightState {
  bool caps = false;
  bool scroll = false;
  bool num = false;
};
struct LightChange {
  uint64_t micros = 0;  // platform clock
  LightState lights;
};

// Where the lock lights go. The simulated backend is always there.
class KeyboardBackend {
 public:
  virtual ~KeyboardBackend() = default;
  virtual const char* name() const = 0;
  virtual bool readLights(LightState& out) = 0;
  virtual bool writeLights(const LightState& lights) = 0;
};
DV_API void setKeyboardBackend(std::unique_ptr<KeyboardBackend> backend);  // null: simulated
// One entry for every set that reached the backend, whether or not it changed a light
// (a set with the lights as they were shows as an entry equal to the one before); the
// most recent 4,096 sets.
DV_API std::vector<LightChange> keyboardTimeline();
DV_API LightState currentLights();  // the backend's, else the last known

}  // namespace dv
