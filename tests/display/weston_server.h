// A headless weston of one test program's own: its own XDG_RUNTIME_DIR, so that neither
// the user's session nor another test's compositor is touched, and screenshots of what
// it shows through weston's debug screenshooter.
#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "dormivue/host/picture.h"

namespace dvtest {

class WestonServer {
 public:
  // Headless without an X display (and then without an input seat); given one, weston
  // shows its output in a window there and takes that server's keyboard and pointer.
  // The output has width x height pels at `scale` pels a logical unit (headless only).
  // Empty socket() when weston is missing or does not start; the test then skips.
  WestonServer(int width, int height, const std::string& xDisplay = "", int scale = 1);
  ~WestonServer();
  WestonServer(const WestonServer&) = delete;
  WestonServer& operator=(const WestonServer&) = delete;

  const std::string& socket() const { return socket_; }
  // What a client needs to reach this compositor and no X server.
  std::map<std::string, std::string> clientEnvironment() const;
  // The output as the compositor shows it, or none when the screenshooter fails.
  std::optional<dv::Picture> screenshot() const;
  // Ends weston at once, as a crash would.
  void kill();

 private:
  pid_t pid_ = -1;
  std::string runtimeDir_;
  std::string socket_;
};

}  // namespace dvtest
