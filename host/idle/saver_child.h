// The saver as a process of its own, so that every start loads the module afresh and a
// module that crashes takes only itself down. Its end is seen on a pidfd.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

namespace host::idle {

struct ChildStatus {
  int exitCode = -1;  // -1: ended by a signal
  int signal = 0;
};

class SaverChild {
 public:
  // argv[0] is the program's path. The child starts with no signal blocked and is
  // sent SIGTERM should the daemon die first.
  static std::unique_ptr<SaverChild> start(const std::vector<std::string>& argv,
                                           std::string& error);
  // One still running is killed and reaped: no saver outlives its daemon's loop.
  ~SaverChild();
  SaverChild(const SaverChild&) = delete;
  SaverChild& operator=(const SaverChild&) = delete;

  pid_t pid() const { return pid_; }
  int fd() const { return pidfd_; }  // readable once the child has ended
  void signal(int number) const;
  // Reaps the child once fd() is readable; false while it still runs.
  bool reap(ChildStatus& status);
  // SIGTERM, then up to `waitMilliseconds` for it to end, then SIGKILL: for the way
  // out. True when it had to be killed.
  bool stopWithin(int waitMilliseconds, ChildStatus& status);

 private:
  SaverChild(pid_t pid, int pidfd) : pid_(pid), pidfd_(pidfd) {}
  pid_t pid_;
  int pidfd_;
  bool reaped_ = false;
};

// "ended with status 1", "was killed by signal 11 (Segmentation fault)".
std::string describeStatus(const ChildStatus& status);

}  // namespace host::idle
