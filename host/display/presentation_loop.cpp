#include "display/presentation_loop.h"

#include <poll.h>

#include <algorithm>

#include "display/wake_up.h"
#include "dormivue/host/screen.h"

namespace host::display {
namespace {

using Clock = std::chrono::steady_clock;

// The longest wait when nothing is due: the display's events and the wake-up end it
// sooner, so this only bounds what a lost wake-up could cost.
constexpr std::chrono::seconds idleWait{1};
// Without a descriptor to wait on, the display's events are seen only by looking.
constexpr int lookEveryMilliseconds = 10;

struct Waited {
  bool woken = false;
  bool events = false;
};

int millisecondsUntil(Clock::time_point when) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(when - Clock::now()).count();
  return static_cast<int>(std::clamp<int64_t>(left, 1, 1000));
}

Waited waitOnce(Presenter& presenter, Clock::time_point until) {
  const Presenter::Wait wait = presenter.prepareWait();
  int milliseconds = wait.eventsQueued ? 0 : millisecondsUntil(until);
  if (wait.descriptor < 0) milliseconds = std::min(milliseconds, lookEveryMilliseconds);
  if (wait.longestMilliseconds > 0) milliseconds = std::min(milliseconds, wait.longestMilliseconds);
  pollfd waitOn[2] = {{wakeUpDescriptor(), POLLIN, 0}, {wait.descriptor, POLLIN, 0}};
  poll(waitOn, 2, milliseconds);
  const bool woken = takeWakeUp();
  const bool readable = waitOn[1].revents != 0;
  return {woken, presenter.takeEvents(readable, woken)};
}

}  // namespace

StopReason presentUntilStopped(Presenter& presenter, const LoopLimits& limits) {
  const auto framePeriod = presenter.framePeriod();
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
  auto nextAllowed = Clock::now();
  bool changed = true;
  int earlyChanges = 0;
  for (;;) {
    if (limits.signalled != nullptr && limits.signalled()) return StopReason::signal;
    if (const auto stop = presenter.stopReason()) return *stop;
    const auto now = Clock::now();
    if (limits.until && now >= *limits.until) return StopReason::timeUp;
    const bool due = now >= nextAllowed;
    if (due && ((changed && presenter.canTakeFrame()) || presenter.owesFrame())) {
      // Before the take: a change made after it wakes the loop.
      listenForScreenChanges(true);
      const bool sent = presenter.present(dv::takeDirtyRects());
      changed = false;
      nextAllowed = now + framePeriod;
      if (!sent) earlyChanges = 0;
      if (earlyChanges >= 2) {
        listenForScreenChanges(false);
        changed = true;
      }
    }
    // A change waits for its refresh: a time with a period, else the display's frame
    // event, which ends the wait itself.
    auto wake = changed && framePeriod.count() > 0 ? nextAllowed : now + idleWait;
    if (limits.until) wake = std::min(wake, *limits.until);
    const Waited waited = waitOnce(presenter, wake);
    if (waited.woken) {
      changed = true;
      const bool early = Clock::now() < nextAllowed || !presenter.canTakeFrame();
      earlyChanges = early ? earlyChanges + 1 : 0;
    }
    // Any event may carry a change; presenting an unchanged screen copies nothing.
    if (waited.events) changed = true;
  }
}

}  // namespace host::display
