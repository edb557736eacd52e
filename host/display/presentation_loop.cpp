#include "display/presentation_loop.h"

#include <SDL2/SDL.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "display/foreign_exposures.h"
#include "display/sdl_video.h"
#include "display/x_connection_watch.h"
#include "dormivue/host/screen.h"

namespace host::display {
namespace {

using Clock = std::chrono::steady_clock;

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

struct Waited {
  bool event = false;
  bool woken = false;
};

// SDL's own event wait wakes itself with an XSendEvent on a second connection: to a
// window that another client may destroy at any moment, and on a connection whose loss
// Xlib answers with exit(). The loop waits on the display's connection and its own
// wake-up descriptor instead. SDL's queue is empty when the wait starts (the caller has
// drained it), so SDL's events are pumped only when the server sent something or the
// wait timed out: a drawing thread's wake-up alone, many times a second, brings none.
Waited waitForEvent(SDL_Event& event, int milliseconds) {
  const int connection = xConnectionDescriptor();
  if (connection < 0 || xEventsWaiting()) {
    if (SDL_PollEvent(&event) != 0) return {true, false};
  }
  constexpr int withoutConnection = 10;  // ms: input is then only seen by polling
  pollfd waitOn[2] = {{wakeUpDescriptor(), POLLIN, 0}, {connection, POLLIN, 0}};
  poll(waitOn, 2, connection >= 0 ? milliseconds : std::min(milliseconds, withoutConnection));
  const bool woken = takeWakeUp();
  const bool serverQuiet = connection >= 0 && waitOn[1].revents == 0 && !xEventsWaiting();
  if (woken && serverQuiet) return {false, true};
  return {SDL_PollEvent(&event) != 0, woken};
}

// Whether anything was sent to the window.
bool presentChanges(SaverWindow& window, bool fullCopy) {
  if (fullCopy) {
    dv::takeDirtyRects();
    window.presentAll();
    return true;
  }
  const std::vector<RECTL> rects = dv::takeDirtyRects();
  window.present(rects);
  return !rects.empty();
}

int millisecondsUntil(Clock::time_point when) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(when - Clock::now()).count();
  return static_cast<int>(std::clamp<int64_t>(left, 0, 1000));
}

}  // namespace

StopReason presentUntilStopped(SaverWindow& window, const LoopLimits& limits) {
  const auto framePeriod = std::chrono::nanoseconds(1'000'000'000 / window.refreshRate());
  const auto start = Clock::now();
  const bool limited = limits.seconds.has_value();
  const auto end = start + std::chrono::seconds(limits.seconds.value_or(0));
  InputWatch input(window.windowId(), window.foreign());
  // The drawing threads wake this loop when they change a clean screen; a screen that
  // does not change is never copied, and changes are copied at most once a refresh.
  // While the screen keeps changing faster than that (two changes in a row came before
  // their refresh), the loop stops listening and looks at the screen at each refresh
  // instead: one wake-up a present, not two.
  dv::setScreenChangeNotifier(wakeForScreenChange);
  struct NotifierOff {
    ~NotifierOff() {
      dv::setScreenChangeNotifier(nullptr);
      listenForScreenChanges(true);
    }
  } notifierOff;
  auto nextAllowed = start;
  bool changed = true;
  int earlyChanges = 0;
  bool fullCopy = true;
  for (;;) {
    if (limits.signalled != nullptr && limits.signalled()) return StopReason::signal;
    if (const auto lost = stopForXLoss()) return *lost;
    const auto now = Clock::now();
    if (limited && now >= end) return StopReason::timeUp;
    if (changed && now >= nextAllowed) {
      // Before the take: a change made after it wakes the loop.
      listenForScreenChanges(true);
      const bool sent = presentChanges(window, fullCopy);
      fullCopy = false;
      changed = false;
      nextAllowed = now + framePeriod;
      if (!sent) earlyChanges = 0;
      if (earlyChanges >= 2) {
        listenForScreenChanges(false);
        changed = true;
      }
    }
    auto wake = changed ? nextAllowed : now + std::chrono::seconds(1);
    if (limited) wake = std::min(wake, end);
    SDL_Event event;
    const Waited waited = waitForEvent(event, std::max(1, millisecondsUntil(wake)));
    if (waited.woken) {
      changed = true;
      earlyChanges = Clock::now() < nextAllowed ? earlyChanges + 1 : 0;
    }
    if (!waited.event) continue;
    do {
      noteXEvent(event);
      if (const auto reason = input.stopFor(event)) return *reason;
      if (const auto exposed = exposedArea(event)) window.repaint(*exposed);
      if (needsFullCopy(event, window)) {
        window.surfaceChanged();
        fullCopy = true;
      }
      // Any wake-up may carry a change; presenting an unchanged screen copies nothing.
      changed = true;
    } while (SDL_PollEvent(&event) != 0);
  }
}

}  // namespace host::display
