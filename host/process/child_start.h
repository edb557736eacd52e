// How the host starts the programs it runs: the saver of `idle`, the full-screen
// preview and systemctl of `settings`. Each starts with no signal blocked (the host
// blocks the stop signals in all of its threads), and is sent SIGTERM should the
// thread that started it end first, however that ends. It inherits the standard
// descriptors only: the host opens everything else close-on-exec.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace host {

struct ChildStreams {
  int input = -1;   // its stdin; -1: the host's own
  int output = -1;  // its stdout and stderr both; -1: the host's own
};

// argv[0] without a slash is looked for on PATH. -1 with the reason when it did not
// start; a program found but not run ends with status 127.
pid_t startChildProcess(const std::vector<std::string>& argv, const ChildStreams& streams,
                        std::string& error);

}  // namespace host
