#include "display/presentation_loop.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>

#include "display/sdl_video.h"
#include "dormivue/host_services.h"

namespace host::display {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto busyWait = std::chrono::milliseconds(20);

bool needsFullCopy(const SDL_Event& event, uint32_t windowId) {
  if (event.type != SDL_WINDOWEVENT || event.window.windowID != windowId) return false;
  switch (event.window.event) {
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
      return true;
    default:
      return false;
  }
}

int millisecondsUntil(Clock::time_point when) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(when - Clock::now()).count();
  return static_cast<int>(std::clamp<int64_t>(left, 0, 1000));
}

}  // namespace

StopReason presentUntilStopped(SaverWindow& window, const LoopLimits& limits) {
  const auto framePeriod = std::chrono::nanoseconds(1'000'000'000 / window.refreshRate());
  const auto start = Clock::now();
  const auto end =
      limits.seconds ? std::optional(start + std::chrono::seconds(*limits.seconds)) : std::nullopt;
  InputWatch input(window.windowId(), window.foreign());
  // The drawing threads wake this loop when they change a clean screen; a screen that
  // does not change is never copied, and changes are copied at most once a refresh.
  dv::setScreenChangeNotifier(wakePresentationLoop);
  struct NotifierOff {
    ~NotifierOff() { dv::setScreenChangeNotifier(nullptr); }
  } notifierOff;
  auto nextAllowed = start;
  bool changed = true;
  bool fullCopy = true;
  for (;;) {
    if (limits.signalled != nullptr && limits.signalled()) return StopReason::signal;
    const auto now = Clock::now();
    if (end && now >= *end) return StopReason::timeUp;
    // A shared image is not written again before the server has read it.
    if (changed && now >= nextAllowed && !window.busy()) {
      if (fullCopy) {
        dv::takeDirtyRects();
        window.presentAll();
        fullCopy = false;
      } else {
        window.present(dv::takeDirtyRects());
      }
      changed = false;
      nextAllowed = now + framePeriod;
    }
    // While busy, the server's completion notice is what wakes the loop.
    auto wake = !changed        ? now + std::chrono::seconds(1)
                : window.busy() ? std::max(nextAllowed, now + busyWait)
                                : nextAllowed;
    if (end) wake = std::min(wake, *end);
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, std::max(1, millisecondsUntil(wake))) == 0) continue;
    do {
      if (const auto reason = input.stopFor(event)) return *reason;
      // The X events as they came: SDL reports what they mean as events of its own.
      if (event.type == SDL_SYSWMEVENT) {
        window.noteEvent(event);
        continue;
      }
      if (needsFullCopy(event, window.windowId())) {
        window.surfaceChanged();
        fullCopy = true;
      }
      // Any wake-up may carry a change; presenting an unchanged screen copies nothing.
      changed = true;
    } while (SDL_PollEvent(&event) != 0);
  }
}

}  // namespace host::display
