// What `idle` does when the desktop goes quiet or comes back, a saver ends or a time
// comes due: a state machine without clock or processes of its own, so that every way
// through it is tested on given times. The loop turns its actions into deeds.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace host::idle {

using Millis = std::chrono::milliseconds;

// How the saver child ended, as the loop read its status.
enum class SaverEnd {
  byInput,  // exit 0 before it was asked to stop: `run` stops on any input
  stopped,  // ended after our SIGTERM (by it, or by exit 0)
  killed,   // ended by our SIGKILL after it hung on stop
  failed,   // any other status: it crashed or could not start
};

struct Action {
  enum Kind {
    startSaver,
    stopSaver,      // SIGTERM
    killSaver,      // SIGKILL
    restoreLights,  // the lights a saver that did not end cleanly may have left changed
    powerOff,
    powerOn,
    report,  // `text`: one line for the user
    finish,  // the daemon's work is done
  } kind;
  std::string text;
  bool operator==(const Action&) const = default;
};

struct MachineTimes {
  Millis offAfter{0};        // 0: the outputs stay on
  Millis killAfter{5000};    // a saver that has not ended this long after SIGTERM
  Millis firstRetry{10000};  // a failed saver is started again this long after
  Millis lastRetry{600000};  // ... doubling each time up to this
};

class IdleMachine {
 public:
  explicit IdleMachine(MachineTimes times) : times_(times) {}

  std::vector<Action> desktopIdle(Millis now);
  std::vector<Action> desktopActive(Millis now);
  // `detail`: how it ended, for a failed saver's line ("ended with status 1").
  std::vector<Action> saverEnded(Millis now, SaverEnd end, const std::string& detail);
  std::vector<Action> stopRequested(Millis now);
  // Called when nextDeadline() has come.
  std::vector<Action> timeReached(Millis now);

  std::optional<Millis> nextDeadline() const;
  bool saverRunning() const { return saver_ != Saver::none; }
  // How a saver ended is told to the loop at the SIGTERM or SIGKILL it asked for.
  bool stopAsked() const { return saver_ == Saver::stopping; }
  bool killed() const { return killed_; }

 private:
  enum class Saver { none, showing, stopping };
  void start(Millis now, std::vector<Action>& out);
  void stop(Millis now, std::vector<Action>& out);
  void powerOnIfOff(std::vector<Action>& out);

  MachineTimes times_;
  Saver saver_ = Saver::none;
  bool idle_ = false;
  bool waitForActive_ = false;  // the saver stopped on input the source has not reported yet
  bool startAfterStop_ = false;
  bool finishing_ = false;
  bool poweredOff_ = false;
  bool killed_ = false;
  std::optional<Millis> offAt_;
  std::optional<Millis> killAt_;
  std::optional<Millis> retryAt_;
  Millis retryPause_{0};
};

}  // namespace host::idle
