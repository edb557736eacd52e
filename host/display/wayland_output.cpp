/*
 * Collects what the compositor says about one output and tells when the description is complete.
 * The listeners write each value straight into its field, and the done events lead to done(),
 * which runs the owner's callback once described() holds. Where an xdg-output exists it decides
 * position and size; otherwise these are worked out from wl_output's geometry, mode, transform and
 * scale. Between a change and its done the getters can show a mix of old and new values.
 */
#include "display/wayland_output.h"

#include <wayland-client.h>

#include <algorithm>

#include "display/wayland_connection.h"
#include "xdg-output-unstable-v1-client-protocol.h"

namespace host::display {

struct WaylandOutput::Events {
  static WaylandOutput& of(void* data) { return *static_cast<WaylandOutput*>(data); }

  static constexpr wl_output_listener output = {
      .geometry =
          [](void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t, const char*,
             const char*, int32_t transform) {
            of(data).geometryX_ = x;
            of(data).geometryY_ = y;
            of(data).transform_ = transform;
          },
      .mode =
          [](void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
            // An output may list several modes; only the current one gives its size.
            if ((flags & WL_OUTPUT_MODE_CURRENT) == 0) return;
            of(data).modeWidth_ = width;
            of(data).modeHeight_ = height;
          },
      .done =
          [](void* data, wl_output*) {
            // Stays set after the first description, so each later done runs the callback again,
            // even when a single value changed.
            of(data).outputDone_ = true;
            of(data).done();
          },
      .scale = [](void* data, wl_output*,
                  int32_t factor) { of(data).scale_ = std::max(1, factor); },
      .name = [](void* data, wl_output*, const char* name) { of(data).name_ = name; },
      .description = [](void*, wl_output*, const char*) {},
  };

  static constexpr zxdg_output_v1_listener xdg = {
      .logical_position =
          [](void* data, zxdg_output_v1*, int32_t x, int32_t y) {
            of(data).logicalX_ = x;
            of(data).logicalY_ = y;
          },
      .logical_size =
          [](void* data, zxdg_output_v1*, int32_t width, int32_t height) {
            of(data).logicalWidth_ = width;
            of(data).logicalHeight_ = height;
          },
      // Before version 3 its own done ends a description; from 3 on, wl_output's does.
      .done =
          [](void* data, zxdg_output_v1*) {
            of(data).xdgDone_ = true;
            of(data).done();
          },
      .name = [](void* data, zxdg_output_v1*, const char* name) { of(data).name_ = name; },
      .description = [](void*, zxdg_output_v1*, const char*) {},
  };
};

// Version 4 is the highest whose events the listener handles. The events arrive with later
// dispatches, so the callback does not run from within the constructor.
WaylandOutput::WaylandOutput(wl_registry* registry, uint32_t globalName, uint32_t version,
                             const WaylandGlobals& globals, std::function<void()> changed)
    : globalName_(globalName), version_(std::min(version, 4u)), changed_(std::move(changed)) {
  output_ = static_cast<wl_output*>(
      wl_registry_bind(registry, globalName, &wl_output_interface, version_));
  wl_output_add_listener(output_, &Events::output, this);
  if (globals.xdgOutputs != nullptr) {
    xdgVersion_ = globals.xdgOutputsVersion;
    xdgOutput_ = zxdg_output_manager_v1_get_xdg_output(globals.xdgOutputs, output_);
    zxdg_output_v1_add_listener(xdgOutput_, &Events::xdg, this);
  }
  // Version 1 sends no done: its description is complete after the next round trip.
  if (version_ < 2) outputDone_ = true;
}

WaylandOutput::~WaylandOutput() {
  // The xdg-output extends the wl_output and goes first. The release request exists from version
  // 3; below that just the proxy is freed.
  if (xdgOutput_ != nullptr) zxdg_output_v1_destroy(xdgOutput_);
  if (version_ >= 3) {
    wl_output_release(output_);
  } else {
    wl_output_destroy(output_);
  }
}

void WaylandOutput::done() {
  // With an xdg-output below version 3, wl_output's done may come first; the callback then waits
  // for the second done.
  if (described()) changed_();
}

// From xdg version 3 on there is no xdg done to rely on, so a positive logical width shows that
// its values came. The sizes are tested as well, because an output without a current mode would
// otherwise count as described with width 0.
bool WaylandOutput::described() const {
  const bool xdgComplete =
      xdgOutput_ == nullptr || (xdgVersion_ >= 3 ? logicalWidth_ > 0 : xdgDone_);
  return outputDone_ && xdgComplete && logicalWidth() > 0 && logicalHeight() > 0;
}

int32_t WaylandOutput::x() const {
  return xdgOutput_ != nullptr ? logicalX_ : geometryX_;
}
int32_t WaylandOutput::y() const {
  return xdgOutput_ != nullptr ? logicalY_ : geometryY_;
}

// Without xdg-output: the mode turned as the output is, in logical units.
int32_t WaylandOutput::logicalWidth() const {
  if (xdgOutput_ != nullptr) return logicalWidth_;
  // Odd transforms are the quarter turns, flipped or not, and swap the sides: a mode of 3840 x
  // 2160 with transform 1 and scale 2 is 1080 wide and 1920 high. The scale is kept at 1 or more,
  // so the division is defined.
  const bool turned = (transform_ & 1) != 0;
  return (turned ? modeHeight_ : modeWidth_) / scale_;
}
int32_t WaylandOutput::logicalHeight() const {
  if (xdgOutput_ != nullptr) return logicalHeight_;
  const bool turned = (transform_ & 1) != 0;
  return (turned ? modeWidth_ : modeHeight_) / scale_;
}

}  // namespace host::display
