// A program that the settings window runs to its end for what it says: systemctl, for
// the idle service.
#pragma once

#include <string>
#include <vector>

namespace host {

struct ChildOutput {
  int exitCode = -1;   // -1: it did not start, or ended by a signal
  std::string output;  // what it wrote to stdout and stderr, together
};
// Runs it to its end (see ChildProcess), stdin from /dev/null; found on PATH when
// argv[0] has no slash.
ChildOutput runChild(const std::vector<std::string>& argv);

}  // namespace host
