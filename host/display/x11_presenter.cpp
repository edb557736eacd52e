#include "display/x11_presenter.h"

#include <SDL2/SDL.h>

#include "display/foreign_exposures.h"
#include "display/x_connection_watch.h"

namespace host::display {
namespace {

// A foreign window's exposures are answered by their own area instead.
bool needsFullCopy(const SDL_Event& event, const SaverWindow& window) {
  if (event.type != SDL_WINDOWEVENT || event.window.windowID != window.windowId()) return false;
  switch (event.window.event) {
    case SDL_WINDOWEVENT_EXPOSED:
      return !window.foreign();
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
      return true;
    default:
      return false;
  }
}

std::optional<StopReason> stopForXLoss() {
  switch (xLoss()) {
    case XLoss::none:
      return std::nullopt;
    case XLoss::windowGone:
      return StopReason::windowTakenAway;
    case XLoss::serverGone:
      return StopReason::serverGone;
  }
  return std::nullopt;
}

}  // namespace

X11Presenter::X11Presenter(SaverWindow& window)
    : window_(window), input_(window.windowId(), window.foreign()) {}

std::chrono::nanoseconds X11Presenter::framePeriod() const {
  return std::chrono::nanoseconds(1'000'000'000 / window_.refreshRate());
}

bool X11Presenter::present(const std::vector<RECTL>& changes) {
  if (fullCopy_) {
    fullCopy_ = false;
    window_.presentAll();
    return true;
  }
  window_.present(changes);
  return !changes.empty();
}

// SDL's own event wait wakes itself with an XSendEvent on a second connection: to a
// window that another client may destroy at any moment, and on a connection whose loss
// Xlib answers with exit(). The loop waits on the display's connection and its own
// wake-up descriptor instead.
Presenter::Wait X11Presenter::prepareWait() {
  const int connection = xConnectionDescriptor();
  return {connection, connection >= 0 && xEventsWaiting(), 0};
}

// SDL's queue is empty when the wait starts (the last take drained it), so SDL's events
// are pumped only when the server sent something or the wait timed out: a drawing
// thread's wake-up alone, many times a second, brings none.
bool X11Presenter::takeEvents(bool readable, bool woken) {
  const bool serverQuiet = xConnectionDescriptor() >= 0 && !readable && !xEventsWaiting();
  if (woken && serverQuiet) return false;
  bool any = false;
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    any = true;
    noteXEvent(event);
    if (!stop_) stop_ = input_.stopFor(event);
    if (const auto exposed = exposedArea(event)) window_.repaint(*exposed);
    if (needsFullCopy(event, window_)) {
      window_.surfaceChanged();
      fullCopy_ = true;
    }
  }
  return any;
}

std::optional<StopReason> X11Presenter::stopReason() const {
  if (stop_) return stop_;
  return stopForXLoss();
}

}  // namespace host::display
