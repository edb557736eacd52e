// The lock lights kept in memory: the backend that is always there.
#pragma once

#include "dormivue/inspect.h"

namespace dv::keyboard {

// Not locked itself: the keyboard state's lock guards it.
class SimulatedBackend final : public KeyboardBackend {
 public:
  const char* name() const override { return "simulated"; }
  bool readLights(LightState& out) override {
    out = lights_;
    return true;
  }
  bool writeLights(const LightState& lights) override {
    lights_ = lights;
    return true;
  }

 private:
  LightState lights_;
};

}  // namespace dv::keyboard
