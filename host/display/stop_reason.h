// Why the saver stopped, and how input decides it.
#pragma once

#include <cstdint>
#include <optional>

union SDL_Event;

namespace host::display {

enum class StopReason {
  key,
  mouseButton,
  mouseMotion,
  windowClosed,
  timeUp,
  signal,
  windowTakenAway,  // a foreign window destroyed under the saver
  serverGone,       // the X connection lost
  compositorGone,   // the Wayland connection lost, or ended by the compositor
  outputsChanged,   // the outputs' union took another size: the module starts again on it
};

const char* stopReasonName(StopReason reason);

// Pointer movement up to this many pels from where it was first seen is not a stop:
// a table knock or a shaky hand should not wake the screen.
constexpr int motionTolerance = 8;

class InputWatch {
 public:
  // hackMode: XScreenSaver reads the input and ends the hack itself; only the window
  // going away stops the saver.
  InputWatch(uint32_t windowId, bool hackMode) : windowId_(windowId), hackMode_(hackMode) {}
  std::optional<StopReason> stopFor(const SDL_Event& event);

 private:
  uint32_t windowId_;
  bool hackMode_;
  bool motionSeen_ = false;
  int originX_ = 0;
  int originY_ = 0;
};

}  // namespace host::display
