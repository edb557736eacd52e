// The programs that the host runs as children of its own: the saver of `idle`, the
// full-screen preview and systemctl of `settings`. Each starts with no signal blocked
// (the host blocks the stop signals in all of its threads), and is sent SIGTERM should
// the thread that started it end first, however that ends. It inherits the standard
// descriptors only: the host opens everything else close-on-exec. Its end is seen on
// a pidfd, which a caller's own loop may wait on.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

namespace host {

struct ChildStreams {
  int input = -1;   // its stdin; -1: the host's own
  int output = -1;  // its stdout and stderr both; -1: the host's own
};

struct ChildStatus {
  int exitCode = -1;  // -1: ended by a signal
  int signal = 0;
};

class ChildProcess {
 public:
  // argv[0] without a slash is looked for on PATH. Null with the reason when it did
  // not start; a program found but not run ends with status 127.
  static std::unique_ptr<ChildProcess> start(const std::vector<std::string>& argv,
                                             std::string& error, const ChildStreams& streams = {});
  // One still running is killed and reaped: no child outlives the object.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  int fd() const { return pidfd_; }  // readable once the child has ended
  void signal(int number) const;
  // Reaps the child once fd() is readable; false while it still runs.
  bool reap(ChildStatus& status);
  // Waits for its end, however long it takes.
  ChildStatus wait();
  // SIGTERM, then up to `waitMilliseconds` for it to end, then SIGKILL: for the way
  // out. True when it had to be killed.
  bool stopWithin(int waitMilliseconds, ChildStatus& status);

 private:
  ChildProcess(pid_t pid, int pidfd) : pid_(pid), pidfd_(pidfd) {}
  pid_t pid_;
  int pidfd_;
  bool reaped_ = false;
};

// "ended with status 1", "was killed by signal 11 (Segmentation fault)".
std::string describeStatus(const ChildStatus& status);

}  // namespace host
