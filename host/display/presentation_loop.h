// The host thread's loop while a saver runs: show what the module drew, at most once a
// refresh and only when it changed, and watch for whatever ends the run. One loop for
// every display; waiting on descriptors whenever nothing changes.
#pragma once

#include <chrono>
#include <optional>

#include "display/presenter.h"
#include "display/stop_reason.h"

namespace host::display {

struct LoopLimits {
  // --seconds, from the run's start: a loop that starts again keeps the run's end.
  std::optional<std::chrono::steady_clock::time_point> until;
  bool (*signalled)() = nullptr;  // the signal thread's flag; it wakes the loop after setting it
};

StopReason presentUntilStopped(Presenter& presenter, const LoopLimits& limits);

}  // namespace host::display
