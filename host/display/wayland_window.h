// The saver on a Wayland compositor, without SDL: an xdg-shell window of its own whose
// shared-memory buffers take the platform screen's dirty area. SDL 2.26's Wayland video
// crashes on a compositor that offers no input seat (a headless one), and a saver must
// run there too.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "display/display_target.h"
#include "display/presenter.h"
#include "display/stop_reason.h"

namespace host::display {

class WaylandWindow final : public Presenter {
 public:
  // Connected, configured and sized, nothing shown yet. Null with the reason in error.
  static std::unique_ptr<WaylandWindow> open(const DisplayTarget& target, std::string& error);
  ~WaylandWindow() override;
  WaylandWindow(const WaylandWindow&) = delete;
  WaylandWindow& operator=(const WaylandWindow&) = delete;

  int32_t width() const;
  int32_t height() const;

  // Copies the whole platform screen and shows it.
  void presentAll();
  // The compositor's frame events pace the presents.
  std::chrono::nanoseconds framePeriod() const override { return {}; }
  bool canTakeFrame() const override;
  bool owesFrame() const override;
  bool present(const std::vector<RECTL>& changes) override;
  Wait prepareWait() override;
  bool takeEvents(bool readable, bool woken) override;
  std::optional<StopReason> stopReason() const override;
  // What ended the connection, once stopReason says compositorGone.
  std::string lossText() const;

  struct State;

 private:
  explicit WaylandWindow(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace host::display
