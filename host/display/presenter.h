// What the presentation loop drives: the window or windows of one display that show the
// platform screen, and that display's events. The loop owns the pacing, the wait and
// the stop; a presenter says what its display allows and what its events mean.
#pragma once

#include <chrono>
#include <optional>
#include <vector>

#include "display/stop_reason.h"
#include "dormivue/types.h"

namespace host::display {

class Presenter {
 public:
  virtual ~Presenter() = default;

  // At most one present each period (X11: the monitor's refresh); zero when the display
  // paces the presents itself through canTakeFrame (Wayland: its frame events).
  virtual std::chrono::nanoseconds framePeriod() const = 0;
  // Whether some window would show a present now.
  virtual bool canTakeFrame() const = 0;
  // Whether a window that can take a frame now owes one without any new change on the
  // screen (a whole copy after an exposure, changes a busy window could not take).
  virtual bool owesFrame() const = 0;
  // Shows the screen's changes (platform coordinates, y up) and what is owed on every
  // window that can take it; whether anything was sent. A window that cannot take the
  // changes keeps them until it can.
  virtual bool present(const std::vector<RECTL>& changes) = 0;

  struct Wait {
    int descriptor = -1;          // the display connection's; -1: none to wait on
    bool eventsQueued = false;    // read already: the wait must not block
    int longestMilliseconds = 0;  // 0: no bound of the presenter's own
  };
  // Before each wait; the loop follows every call with takeEvents.
  virtual Wait prepareWait() = 0;
  // After the wait: reads and handles the display's events. readable: the descriptor
  // had data; woken: the loop's own wake-up came. Whether any event was handled.
  virtual bool takeEvents(bool readable, bool woken) = 0;
  // Set by events: input, the window closing, the display lost.
  virtual std::optional<StopReason> stopReason() const = 0;
};

}  // namespace host::display
