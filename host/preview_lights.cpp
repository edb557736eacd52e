#include "preview_lights.h"

#include "leds/light_strip.h"

namespace host {
namespace {

// The platform calls it with its keyboard lock held, one call at a time.
class PreviewLights final : public dv::KeyboardBackend {
 public:
  explicit PreviewLights(display::OverlaySource& pane) : pane_(pane) {}

  const char* name() const override { return "preview"; }
  bool readLights(dv::LightState& out) override {
    out = lights_;
    return true;
  }
  bool writeLights(const dv::LightState& lights) override {
    lights_ = lights;
    pane_.offer(leds::drawLightStrip(lights));
    return true;
  }

 private:
  display::OverlaySource& pane_;
  dv::LightState lights_;
};

}  // namespace

std::unique_ptr<dv::KeyboardBackend> previewLights(display::OverlaySource& pane) {
  return std::make_unique<PreviewLights>(pane);
}

}  // namespace host
