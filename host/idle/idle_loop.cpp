/*
 * Runs the idle daemon: one thread polls the wake descriptor, the desktop's idle source and the
 * saver's process, and tells an IdleMachine what happened and when. The machine decides and
 * answers with actions, which the loop carries out; a saver's start that fails or its end goes
 * back to the machine as news and may bring further actions. The run returns 0 once a finish
 * action was carried out, and 1 when the source is lost or polling fails.
 */
#include "idle/idle_loop.h"

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>

#include "idle/saver_child.h"

namespace host::idle {
namespace {

using Clock = std::chrono::steady_clock;

std::atomic<int> wakeFd{-1};

// Made on first use and kept for later runs. If two threads get here together, the exchange lets
// one win; the other finds the winner's descriptor in fd and closes its own.
int loopWakeFd() {
  int fd = wakeFd.load();
  if (fd >= 0) return fd;
  const int made = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (!wakeFd.compare_exchange_strong(fd, made)) {
    close(made);
    return fd;
  }
  return made;
}

// One read resets an eventfd's count to zero; the next fails instead of blocking, as the
// descriptor is non-blocking, and ends the loop.
void drain(int fd) {
  uint64_t count = 0;
  while (read(fd, &count, sizeof count) > 0) {
  }
}

class Loop {
 public:
  explicit Loop(const LoopSetup& setup)
      : setup_(setup), machine_(setup.times), started_(Clock::now()) {}
  int run();

 private:
  Millis now() const { return std::chrono::duration_cast<Millis>(Clock::now() - started_); }
  int pollTimeout() const;
  void apply(const std::vector<Action>& actions);
  void carryOut(const Action& action);
  void deed(const Action& action);
  void startSaver();
  void saverEnded();
  int sourceGone(const std::string& why);

  // Held by reference: the setup must outlive the run.
  const LoopSetup& setup_;
  IdleMachine machine_;
  // The zero point of the machine's times: now() counts from here, and its deadlines are added to
  // it.
  const Clock::time_point started_;
  std::unique_ptr<SaverChild> saver_;
  bool finished_ = false;
  bool stopSeen_ = false;
};

int Loop::pollTimeout() const {
  std::optional<Clock::time_point> wake;
  if (const auto deadline = machine_.nextDeadline()) wake = started_ + *deadline;
  if (const auto check = setup_.source->nextCheck(); check && (!wake || *check < *wake)) {
    wake = check;
  }
  if (!wake) return -1;
  // Rounded up: with 0.4 ms left, a timeout of 0 would make the loop spin until the deadline. A
  // time already past gives 0, and the one-day cap keeps the value within an int.
  const auto left = std::chrono::ceil<Millis>(*wake - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, 24 * 3600 * 1000));
}

void Loop::startSaver() {
  std::string error;
  saver_ = SaverChild::start(setup_.saverCommand, error);
  // A failed start is told to the machine as an end, so its answer is applied inside the
  // startSaver action, and observe() sees those actions before startSaver itself.
  if (!saver_) apply(machine_.saverEnded(now(), SaverEnd::failed, error));
}

void Loop::saverEnded() {
  ChildStatus status;
  if (!saver_->reap(status)) return;
  saver_.reset();
  // SIGTERM is what stopSaver sends, so dying of it counts as clean, but only when a stop was
  // asked for. Unasked, exit code 0 means that input ended the saver, and a SIGTERM from elsewhere
  // counts as failed. A kill by the machine goes before both.
  const bool clean = status.exitCode == 0 || status.signal == SIGTERM;
  SaverEnd end = SaverEnd::failed;
  if (machine_.killed()) {
    end = SaverEnd::killed;
  } else if (machine_.stopAsked() && clean) {
    end = SaverEnd::stopped;
  } else if (status.exitCode == 0) {
    end = SaverEnd::byInput;
  }
  apply(machine_.saverEnded(now(), end, describeStatus(status)));
}

void Loop::carryOut(const Action& action) {
  deed(action);
  if (setup_.observe) setup_.observe(action);
}

void Loop::deed(const Action& action) {
  switch (action.kind) {
    case Action::startSaver:
      startSaver();
      break;
    case Action::stopSaver:
      if (saver_) saver_->signal(SIGTERM);
      break;
    case Action::killSaver:
      if (saver_) saver_->signal(SIGKILL);
      break;
    case Action::restoreLights:
      if (setup_.restoreLights) setup_.restoreLights();
      break;
    case Action::powerOff:
      if (setup_.power != nullptr) setup_.power->off();
      break;
    case Action::powerOn:
      if (setup_.power != nullptr) setup_.power->on();
      break;
    case Action::report:
      setup_.say(action.text);
      break;
    case Action::finish:
      finished_ = true;
      break;
  }
}

void Loop::apply(const std::vector<Action>& actions) {
  for (const Action& action : actions) carryOut(action);
}

// The display went: the saver goes with the daemon, and the outputs are on again.
int Loop::sourceGone(const std::string& why) {
  setup_.say(why);
  if (saver_) {
    ChildStatus status;
    if (saver_->stopWithin(static_cast<int>(setup_.times.killAfter.count()), status) &&
        setup_.restoreLights) {
      setup_.restoreLights();
    }
    saver_.reset();
  }
  return 1;
}

int Loop::run() {
  const int wake = loopWakeFd();
  std::vector<IdleEvent> events;
  while (!finished_) {
    // Asked before each wait and passed on once. A wake that comes between this test and poll()
    // stays counted in the eventfd, so poll() returns at once and the test is made again.
    if (!stopSeen_ && setup_.stopRequested()) {
      stopSeen_ = true;
      apply(machine_.stopRequested(now()));
      continue;
    }
    // Without a saver the third descriptor is -1, which poll() skips, leaving its revents 0.
    pollfd fds[3] = {{wake, POLLIN, 0},
                     {setup_.source->fd(), setup_.source->pollEvents(), 0},
                     {saver_ ? saver_->fd() : -1, POLLIN, 0}};
    const int ready = poll(fds, 3, pollTimeout());
    if (ready < 0 && errno != EINTR) return sourceGone("cannot wait for events");
    if (fds[0].revents != 0) drain(wake);
    const auto check = setup_.source->nextCheck();
    // A source may also ask to be looked at by a certain time, even when its descriptor stays
    // quiet.
    if (fds[1].revents != 0 || (check && Clock::now() >= *check)) {
      events.clear();
      std::string gone;
      if (!setup_.source->process(events, gone)) return sourceGone(gone);
      for (const IdleEvent event : events) {
        apply(event == IdleEvent::idle ? machine_.desktopIdle(now())
                                       : machine_.desktopActive(now()));
      }
    }
    if (saver_ && fds[2].revents != 0) saverEnded();
    // Read afresh, since the events above may have moved or cleared the deadline.
    if (const auto deadline = machine_.nextDeadline(); deadline && now() >= *deadline) {
      apply(machine_.timeReached(now()));
    }
  }
  return 0;
}

}  // namespace

int runIdleLoop(const LoopSetup& setup) {
  return Loop(setup).run();
}

void wakeIdleLoop() {
  const int fd = wakeFd.load();
  // No loop has made the descriptor yet. A stop flagged before this call is still seen, as run()
  // makes the descriptor before it first asks for one.
  if (fd < 0) return;
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t n = write(fd, &one, sizeof one);
}

}  // namespace host::idle
