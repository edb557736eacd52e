/*
 * Runs a saver module inside this process on a screen of the given size and notices when it first
 * sets the lights. start() prepares lights, screen and desktop before the module is loaded; the
 * destructor stops and unloads it.
 */
#include "settings/preview_run.h"

#include "dormivue/host/clock.h"
#include "dormivue/host/lights.h"
#include "dormivue/host/screen.h"
#include "light_strip.h"

namespace host {

std::unique_ptr<PreviewRun> PreviewRun::start(const std::string& path, HAB anchorBlock,
                                              const std::string& profileApp, int width, int height,
                                              std::string& error) {
  // A preview never reaches the real lights, whatever the module does with them.
  dv::setKeyboardBackend(nullptr);
  if (!dv::setScreenSize(width, height)) {
    error = "cannot make a preview screen of " + std::to_string(width) + "x" +
            std::to_string(height) + " pels";
    return nullptr;
  }
  dv::useBuiltinDesktop();
  auto module = SaverModule::load(path, anchorBlock, profileApp, error);
  if (!module) return nullptr;
  std::unique_ptr<PreviewRun> run(new PreviewRun(std::move(module)));
  // Taken before the module starts, so that lights set during its start count.
  run->startMicros_ = dv::elapsedMicros();
  // On failure run's destructor still sends the stop that a start gone half-way needs.
  if (run->module_->start(0) == 0) {
    error = run->module_->name() + " did not start: it opened no saver window";
    return nullptr;
  }
  return run;
}

PreviewRun::PreviewRun(std::unique_ptr<SaverModule> module) : module_(std::move(module)) {}

PreviewRun::~PreviewRun() {
  module_->stop();
  module_.reset();
  dv::setKeyboardBackend(nullptr);
}

std::optional<dv::Picture> PreviewRun::lights() {
  if (!lit_) {
    // With a start at 5000, a change at 4999 is passed over and one at 5000 counts. Once lit_ is
    // true, the timeline is not searched again.
    for (const dv::LightChange& change : dv::keyboardTimeline()) {
      if (change.micros >= startMicros_) lit_ = true;
    }
  }
  if (!lit_) return std::nullopt;
  return leds::drawLightStrip(dv::currentLights());
}

}  // namespace host
