// Where `idle` learns that the desktop went quiet and came back: the compositor's idle
// protocol, GNOME's idle monitor or the X server's idle time. The loop waits on the
// source's descriptor (and its next check, for a source that must look itself).
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace host::idle {

enum class IdleEvent { idle, active };

// The outputs powered down while the saver shows, and back on.
class OutputPower {
 public:
  virtual ~OutputPower() = default;
  virtual void off() = 0;
  virtual void on() = 0;
};

class IdleSource {
 public:
  virtual ~IdleSource() = default;
  // "ext_idle_notifier_v1", "org_kde_kwin_idle", ...: for the line at start.
  virtual std::string name() const = 0;
  virtual int fd() const = 0;
  virtual short pollEvents() const = 0;
  // When the source wants process() called though its descriptor is quiet; none: only
  // when the descriptor is ready.
  virtual std::optional<std::chrono::steady_clock::time_point> nextCheck() const = 0;
  // Reads what arrived (in order). False when the display or bus went away: `gone`
  // then says so in words, for the daemon's last line.
  virtual bool process(std::vector<IdleEvent>& events, std::string& gone) = 0;
  using Say = std::function<void(const std::string&)>;
  // The outputs' power on the same display; null where it is not offered (`why`: one
  // line saying so). `say` takes the lines about outputs the display left as they were.
  virtual std::unique_ptr<OutputPower> outputPower(const Say& say, std::string& why) {
    (void)say;
    why = "this desktop offers no way to power the outputs down: they stay on";
    return nullptr;
  }
};

}  // namespace host::idle
