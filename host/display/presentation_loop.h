// The host thread's loop while a saver runs: copy what the module drew to the window,
// at most at the display's refresh rate and only when it changed, and watch for
// whatever ends the run.
#pragma once

#include <cstdint>
#include <optional>

#include "display/saver_window.h"
#include "display/stop_reason.h"

namespace host::display {

struct LoopLimits {
  std::optional<uint32_t> seconds;  // --seconds
  bool (*signalled)() = nullptr;    // the signal thread's flag; it wakes the loop after setting it
};

StopReason presentUntilStopped(SaverWindow& window, const LoopLimits& limits);

}  // namespace host::display
