// The saver on a Wayland compositor, without SDL: a surface of its own on every output
// (a layer surface above everything where the compositor offers layer shell, else a
// full-screen window on each), or one window for a preview. The module's screen is the
// outputs' union (output_layout.h) and each surface shows its part. Outputs that come,
// go or change size change the layout; a layout of another size ends the loop with
// outputsChanged, and the run starts the module again on the new screen. SDL 2.26's
// Wayland video crashes on a compositor that offers no input seat (a headless one), and
// a saver must run there too.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "display/display_target.h"
#include "display/presenter.h"
#include "display/stop_reason.h"
#include "dormivue/host/picture.h"

namespace host::display {

class WaylandPresenter final : public Presenter {
 public:
  // Connected, every surface configured and the screen's layout known; nothing shown
  // yet. With copyDesktop, each output is copied before any surface is made (see
  // takeDesktopCopy). Null with the reason in error.
  static std::unique_ptr<WaylandPresenter> open(const DisplayTarget& target, bool copyDesktop,
                                                std::string& error);
  ~WaylandPresenter() override;
  WaylandPresenter(const WaylandPresenter&) = delete;
  WaylandPresenter& operator=(const WaylandPresenter&) = delete;

  // The module's screen, pels.
  int32_t width() const;
  int32_t height() const;
  // Whether the compositor lets a client copy its outputs.
  bool offersCopies() const;
  // The outputs' copies as one picture of the screen, black where an output gave none;
  // once, after open. None when no output could be copied.
  std::optional<dv::Picture> takeDesktopCopy();
  // Every surface shows the whole of its part.
  void presentAll();
  // After stopReason() said outputsChanged: the screen takes the new layout.
  void takeNewLayout();
  // What ended the connection, once stopReason() says compositorGone.
  std::string lossText() const;

  // The compositor's frame events pace the presents, each surface's its own.
  std::chrono::nanoseconds framePeriod() const override { return {}; }
  bool canTakeFrame() const override;
  bool owesFrame() const override;
  bool present(const std::vector<RECTL>& changes) override;
  Wait prepareWait() override;
  bool takeEvents(bool readable, bool woken) override;
  std::optional<StopReason> stopReason() const override;

  struct State;

 private:
  explicit WaylandPresenter(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace host::display
