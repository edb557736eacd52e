// A test's own connection to a headless mutter's session bus: the idle time that its idle
// monitor counts, and input. Headless, mutter has no input devices (its seat offers none
// to clients); the virtual pointer and keyboard of a remote-desktop session
// (org.gnome.Mutter.RemoteDesktop), which need no screen cast for input alone, are the
// only way to give it some. The session lasts as long as this connection.
#pragma once

#include <chrono>
#include <optional>
#include <string>

struct sd_bus;

namespace dvtest {

class MutterBus {
 public:
  // Once mutter's services are on the bus; error() says why when the bus or the
  // session cannot be had.
  explicit MutterBus(const std::string& address);
  ~MutterBus();
  MutterBus(const MutterBus&) = delete;
  MutterBus& operator=(const MutterBus&) = delete;

  const std::string& error() const { return error_; }
  // What org.gnome.Mutter.IdleMonitor counts: the time since the last input.
  std::optional<std::chrono::milliseconds> idleTime();
  // Input as a user gives it; false with error() set when mutter refused it.
  bool movePointer();
  bool tapKey();

 private:
  bool callSession(const char* method, const char* types, ...);

  sd_bus* bus_ = nullptr;
  std::string session_;
  std::string error_;
};

}  // namespace dvtest
