// The nice value `run` takes for itself before it starts any thread, so that a saver
// yields to the work the machine is doing, as XScreenSaver's hacks do.
#pragma once

#include <string>

namespace host {

// Raises the process's nice value to at least `nice` (0..19); a process that is already
// nicer keeps its value. On Linux the value belongs to each thread, so only threads
// started afterwards inherit it. False with the reason in error when refused.
bool niceAtLeast(int nice, std::string& error);

}  // namespace host
