// One output of the compositor as the saver sees it: where it lies in the compositor's
// layout, how large it is there, and its scale. From xdg-output where the compositor
// offers it (the logical layout), else from wl_output's own position and mode.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct wl_output;
struct wl_registry;
struct zxdg_output_v1;

namespace host::display {

struct WaylandGlobals;

class WaylandOutput {
 public:
  // `changed` runs after each complete description (the first and every later one).
  WaylandOutput(wl_registry* registry, uint32_t globalName, uint32_t version,
                const WaylandGlobals& globals, std::function<void()> changed);
  ~WaylandOutput();
  WaylandOutput(const WaylandOutput&) = delete;
  WaylandOutput& operator=(const WaylandOutput&) = delete;

  uint32_t globalName() const { return globalName_; }
  wl_output* output() const { return output_; }
  // Whether the compositor has described it completely at least once.
  bool described() const;
  int32_t x() const;  // logical layout position
  int32_t y() const;
  int32_t logicalWidth() const;
  int32_t logicalHeight() const;
  int32_t scale() const { return scale_; }
  const std::string& name() const { return name_; }

  struct Events;

 private:
  void done();

  uint32_t globalName_;
  uint32_t version_;
  wl_output* output_ = nullptr;
  zxdg_output_v1* xdgOutput_ = nullptr;
  uint32_t xdgVersion_ = 0;
  std::function<void()> changed_;
  bool outputDone_ = false;
  bool xdgDone_ = false;
  int32_t geometryX_ = 0;
  int32_t geometryY_ = 0;
  int32_t transform_ = 0;
  int32_t modeWidth_ = 0;
  int32_t modeHeight_ = 0;
  int32_t scale_ = 1;
  int32_t logicalX_ = 0;
  int32_t logicalY_ = 0;
  int32_t logicalWidth_ = 0;
  int32_t logicalHeight_ = 0;
  std::string name_;
};

}  // namespace host::display
