// A headless mutter of one test program's own (GNOME's compositor, which offers neither
// layer surfaces nor copies of its outputs), with virtual monitors of the sizes asked, on
// a private session bus, with its runtime, configuration and data folders in a folder of
// the fixture's own. It has no input devices: see mutter_bus.h for its input.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace dvtest {

class MutterServer {
 public:
  // Empty socket() when mutter or dbus-run-session is missing (missing() then says so),
  // or mutter does not start; why() says which.
  explicit MutterServer(const std::vector<std::pair<int, int>>& monitors);
  ~MutterServer();
  MutterServer(const MutterServer&) = delete;
  MutterServer& operator=(const MutterServer&) = delete;

  const std::string& socket() const { return socket_; }
  const std::string& why() const { return why_; }
  bool missing() const { return missing_; }
  // The private session bus, where mutter's own services are.
  const std::string& busAddress() const { return busAddress_; }
  // Ends mutter alone, as a session's end does; dbus-run-session then ends the bus.
  void endMutter();
  // What a client needs to reach this compositor and its session bus, and no X server.
  std::map<std::string, std::string> clientEnvironment() const;

 private:
  pid_t group_ = -1;  // dbus-run-session's process group: the bus and mutter
  pid_t mutter_ = -1;
  std::string folder_;
  std::string socket_;
  std::string busAddress_;
  std::string why_;
  bool missing_ = false;
};

}  // namespace dvtest
