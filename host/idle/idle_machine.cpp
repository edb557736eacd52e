/*
 * Decides what the daemon does next from four kinds of input: the desktop going idle or active, a
 * saver's end, a stop request and a time that has come. Each input updates the shared state and
 * returns the actions to carry out, in order. The saver's state goes back to none only through
 * saverEnded, so the caller must report every end, also after a stop or a kill. Deadlines lie in
 * three optionals; nextDeadline gives the earliest, and timeReached clears those that are due.
 */
#include "idle/idle_machine.h"

#include <algorithm>

namespace host::idle {
namespace {

// Unset times are skipped: {unset, 7000, 5000} gives 5000, and nothing but unset ones gives
// nullopt.
std::optional<Millis> earliest(std::initializer_list<std::optional<Millis>> times) {
  std::optional<Millis> first;
  for (const auto& time : times) {
    if (time && (!first || *time < *first)) first = time;
  }
  return first;
}

}  // namespace

void IdleMachine::start(Millis now, std::vector<Action>& out) {
  saver_ = Saver::showing;
  killed_ = false;
  retryAt_.reset();
  offAt_.reset();
  // Counted from this start, so a restarted saver gets the full time again. Outputs that are
  // already off get no new deadline.
  if (times_.offAfter.count() > 0 && !poweredOff_) offAt_ = now + times_.offAfter;
  out.push_back({Action::startSaver, {}});
}

void IdleMachine::stop(Millis now, std::vector<Action>& out) {
  saver_ = Saver::stopping;
  offAt_.reset();
  // With the default 5000, a stop at 20000 sets the kill at 25000; saverEnded clears it when the
  // saver ends sooner.
  killAt_ = now + times_.killAfter;
  out.push_back({Action::stopSaver, {}});
}

void IdleMachine::powerOnIfOff(std::vector<Action>& out) {
  if (!poweredOff_) return;
  poweredOff_ = false;
  out.push_back({Action::powerOn, {}});
}

std::vector<Action> IdleMachine::desktopIdle(Millis now) {
  std::vector<Action> out;
  idle_ = true;
  waitForActive_ = false;
  if (finishing_) return out;
  if (saver_ == Saver::stopping) {
    // The old saver is still on its way out: the start waits for saverEnded, so that two savers do
    // not overlap.
    startAfterStop_ = true;
  } else if (saver_ == Saver::none) {
    start(now, out);
  }
  return out;
}

std::vector<Action> IdleMachine::desktopActive(Millis now) {
  std::vector<Action> out;
  idle_ = false;
  waitForActive_ = false;
  startAfterStop_ = false;
  retryAt_.reset();
  retryPause_ = Millis{0};
  powerOnIfOff(out);
  if (saver_ == Saver::showing) stop(now, out);
  return out;
}

std::vector<Action> IdleMachine::saverEnded(Millis now, SaverEnd end, const std::string& detail) {
  std::vector<Action> out;
  saver_ = Saver::none;
  offAt_.reset();
  killAt_.reset();
  switch (end) {
    case SaverEnd::byInput:
      // The source reports the same input soon; a new idle period starts the next saver.
      waitForActive_ = true;
      retryPause_ = Millis{0};
      powerOnIfOff(out);
      break;
    case SaverEnd::stopped:
      break;
    case SaverEnd::killed:
      out.push_back({Action::report, "the saver did not stop within " +
                                         std::to_string(times_.killAfter.count() / 1000) +
                                         " s of SIGTERM and was killed"});
      out.push_back({Action::restoreLights, {}});
      break;
    case SaverEnd::failed: {
      std::string line = "the saver " + detail;
      // Started again while the desktop stays idle, but never in a tight loop.
      if (idle_ && !waitForActive_ && !finishing_) {
        // With the default times the pauses are 10, 20, 40, 80, 160 and 320 s, then 600 s, as 640
        // is cut to lastRetry.
        retryPause_ = retryPause_.count() == 0 ? times_.firstRetry
                                               : std::min(retryPause_ * 2, times_.lastRetry);
        retryAt_ = now + retryPause_;
        line += "; it starts again in " + std::to_string(retryPause_.count() / 1000) +
                " s if the desktop stays idle";
      }
      out.push_back({Action::report, line});
      out.push_back({Action::restoreLights, {}});
      break;
    }
  }
  // A stop request that met a running saver is completed here: finish comes only after the saver's
  // end, and after the outputs are back on.
  if (finishing_) {
    powerOnIfOff(out);
    out.push_back({Action::finish, {}});
  } else if (startAfterStop_ && idle_) {
    startAfterStop_ = false;
    start(now, out);
  }
  return out;
}

std::vector<Action> IdleMachine::stopRequested(Millis now) {
  std::vector<Action> out;
  if (finishing_) return out;
  finishing_ = true;
  retryAt_.reset();
  // A saver already stopping needs no action now, since saverEnded sees finishing_ and adds
  // finish.
  if (saver_ == Saver::showing) {
    stop(now, out);
  } else if (saver_ == Saver::none) {
    powerOnIfOff(out);
    out.push_back({Action::finish, {}});
  }
  return out;
}

std::vector<Action> IdleMachine::timeReached(Millis now) {
  std::vector<Action> out;
  if (killAt_ && now >= *killAt_) {
    // Cleared once due, so that SIGKILL is asked for once and nextDeadline does not keep returning
    // a past time.
    killAt_.reset();
    killed_ = true;
    out.push_back({Action::killSaver, {}});
  }
  if (offAt_ && now >= *offAt_) {
    offAt_.reset();
    poweredOff_ = true;
    out.push_back({Action::powerOff, {}});
  }
  if (retryAt_ && now >= *retryAt_) {
    retryAt_.reset();
    if (idle_ && saver_ == Saver::none && !finishing_) start(now, out);
  }
  return out;
}

std::optional<Millis> IdleMachine::nextDeadline() const {
  return earliest({killAt_, offAt_, retryAt_});
}

}  // namespace host::idle
