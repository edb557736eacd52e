// Programs that the settings window starts: `dormivue run` for the full-screen preview,
// systemctl for the idle service. They start with the stop signals unblocked, which
// the host keeps blocked in all of its own threads.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace host {

// Found on PATH when argv[0] has no slash; -1 with the reason when it did not start.
pid_t startChild(const std::vector<std::string>& argv, std::string& error);

struct ChildOutput {
  int exitCode = -1;   // -1: it did not start, or ended by a signal
  std::string output;  // what it wrote to stdout and stderr, together
};
// Runs it to its end, stdin from /dev/null.
ChildOutput runChild(const std::vector<std::string>& argv);

}  // namespace host
