// The bounded stop of a server that a test started itself (Xvfb, weston).
#pragma once

#include <sys/types.h>

#include <string>

namespace dvtest {

// A server may look for its stop signal just before it waits on its clients, and a
// signal that lands in between is seen only at its next wake-up, which may never come.
// So SIGTERM is sent again until the server ends, and one that has not ended after 50
// of them (about 5 s) is killed; either is said on stderr, with `name`, as worth seeing
// in a failed run's output. The child is reaped; pid becomes -1.
void stopServer(pid_t& pid, const std::string& name);

}  // namespace dvtest
