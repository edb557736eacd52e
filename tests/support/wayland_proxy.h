// Stands between Wayland clients and a compositor, passing every message and the
// descriptors sent with them on unchanged, and can tell its clients that an output went
// away (wl_registry.global_remove) while the compositor keeps it: an unplugged monitor
// as a client sees it, for a headless compositor that cannot unplug one itself (sway 1.7
// can neither remove nor switch off a headless output).
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>

namespace dvtest {

class WaylandProxy {
 public:
  // Listens at `socketPath`, a socket that `owner` may connect to, and passes each client
  // on to the compositor at `upstreamPath`. listening() says whether it does.
  WaylandProxy(const std::string& upstreamPath, const std::string& socketPath, uid_t owner,
               gid_t group);
  ~WaylandProxy();
  WaylandProxy(const WaylandProxy&) = delete;
  WaylandProxy& operator=(const WaylandProxy&) = delete;

  bool listening() const { return listenFd_ >= 0; }
  const std::string& socketPath() const { return socketPath_; }
  // Tells each client connected now that the n-th wl_output the compositor announced to
  // it (0: the first) is gone. How many clients were told.
  int removeOutput(size_t n);

 private:
  void run();

  std::string upstreamPath_;
  std::string socketPath_;
  int listenFd_ = -1;
  int wakeFd_ = -1;
  std::atomic<bool> ending_{false};
  std::mutex mutex_;
  size_t removeAsked_ = 0;  // one more than the output asked for; 0: none
  int told_ = -1;           // the answer, once the proxy's thread has done it
  std::thread thread_;
};

}  // namespace dvtest
