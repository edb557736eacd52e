// A module running in this process on a screen of the preview's size, on the real
// clock, with the simulated keyboard lights: the settings window paints its dirty
// tiles. The platform has one screen, so at most one preview runs at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "dormivue/host/picture.h"
#include "saver_module.h"

namespace host {

class PreviewRun {
 public:
  // Null with the reason when the module cannot be loaded or does not start. The
  // platform session of `anchorBlock` must outlive the run.
  static std::unique_ptr<PreviewRun> start(const std::string& path, HAB anchorBlock,
                                           const std::string& profileApp, int width, int height,
                                           std::string& error);
  // SAVER_STOP, then the module is unloaded and the lights are simulated afresh.
  ~PreviewRun();
  PreviewRun(const PreviewRun&) = delete;
  PreviewRun& operator=(const PreviewRun&) = delete;

  // The strip of the three lights once the module has set them since its start.
  std::optional<dv::Picture> lights();

 private:
  explicit PreviewRun(std::unique_ptr<SaverModule> module);

  std::unique_ptr<SaverModule> module_;
  uint64_t startMicros_ = 0;
  bool lit_ = false;
};

}  // namespace host
