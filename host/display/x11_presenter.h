// The saver's SDL window on an X display as the presentation loop drives it: SDL's
// events read off the display's own connection, input and the window's or the server's
// loss as stop reasons, and exposures answered with a whole copy.
#pragma once

#include <chrono>
#include <optional>
#include <vector>

#include "display/presenter.h"
#include "display/saver_window.h"
#include "display/stop_reason.h"

namespace host::display {

class X11Presenter final : public Presenter {
 public:
  explicit X11Presenter(SaverWindow& window);

  std::chrono::nanoseconds framePeriod() const override;
  bool canTakeFrame() const override { return true; }
  bool owesFrame() const override { return fullCopy_; }
  bool present(const std::vector<RECTL>& changes) override;
  Wait prepareWait() override;
  bool takeEvents(bool readable, bool woken) override;
  std::optional<StopReason> stopReason() const override;

 private:
  SaverWindow& window_;
  InputWatch input_;
  std::optional<StopReason> stop_;
  bool fullCopy_ = true;  // the first present, and after an exposure
};

}  // namespace host::display
