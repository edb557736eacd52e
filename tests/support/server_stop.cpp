/*
 * Ends a child process with repeated SIGTERMs, polling waitpid between them, and falls back on
 * SIGKILL, so the caller's pid is reaped and cleared on each path.
 */
#include "server_stop.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace dvtest {

void stopServer(pid_t& pid, const std::string& name) {
  if (pid <= 0) return;
  constexpr int pollsPerSignal = 10, signals = 50;
  constexpr useconds_t pollPause = 10'000;
  for (int n = 0; n < pollsPerSignal * signals; ++n) {
    if (n % pollsPerSignal == 0) kill(pid, SIGTERM);
    usleep(pollPause);
    if (waitpid(pid, nullptr, WNOHANG) != 0) {
      // Ended at n = 23, signals went out at 0, 10 and 20: 23 / 10 + 1 = 3.
      if (n >= pollsPerSignal) {
        std::fprintf(stderr, "%s ended after %d stop signals\n", name.c_str(),
                     n / pollsPerSignal + 1);
      }
      pid = -1;
      return;
    }
  }
  std::fprintf(stderr, "%s did not end on %d stop signals: killed\n", name.c_str(), signals);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  pid = -1;
}

}  // namespace dvtest
