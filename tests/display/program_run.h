// The dormivue program run as a user runs it: its own environment additions, stderr
// kept, and a generous bound on how long it may take.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace dvtest {

struct Running {
  pid_t pid = -1;
  std::string stderrPath;
};

Running startDormivue(const std::vector<std::string>& args,
                      const std::vector<std::string>& environment);

struct Finished {
  bool exited = false;  // false: killed after the bound, or it died of a signal
  int status = -1;
  int signal = 0;  // the signal it died of, when it did
  std::string errors;
};
Finished waitFor(const Running& running, int boundSeconds = 60);

// Polls `ready` every 20 ms up to the bound; true once it held.
bool waitUntil(const std::function<bool()>& ready, int boundSeconds = 30);

bool processAlive(pid_t pid);

}  // namespace dvtest
