// A headless mutter of one test program's own (GNOME's compositor, which offers neither
// layer surfaces nor copies of its outputs), with virtual monitors of the sizes asked, on
// a private session bus, with its runtime, configuration and data folders in a folder of
// the fixture's own.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace dvtest {

class MutterServer {
 public:
  // Empty socket() when mutter or dbus-run-session is missing, or mutter does not start;
  // why() says which.
  explicit MutterServer(const std::vector<std::pair<int, int>>& monitors);
  ~MutterServer();
  MutterServer(const MutterServer&) = delete;
  MutterServer& operator=(const MutterServer&) = delete;

  const std::string& socket() const { return socket_; }
  const std::string& why() const { return why_; }
  // What a client needs to reach this compositor and no X server.
  std::map<std::string, std::string> clientEnvironment() const;

 private:
  pid_t group_ = -1;  // dbus-run-session's process group: the bus and mutter
  std::string folder_;
  std::string socket_;
  std::string why_;
};

}  // namespace dvtest
