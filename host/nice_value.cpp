/*
 * Raises the process's nice value to a wanted minimum and never lowers it.
 */
#include "nice_value.h"

#include <sys/resource.h>

#include <cerrno>
#include <cstring>

namespace host {

bool niceAtLeast(int nice, std::string& error) {
  // getpriority() may return -1 as a real nice value, so only errno, cleared beforehand, tells a
  // failure from a result.
  errno = 0;
  const int current = getpriority(PRIO_PROCESS, 0);
  if (errno != 0) {
    error = std::string("cannot read the nice value (") + std::strerror(errno) + ")";
    return false;
  }
  if (current >= nice) return true;
  if (setpriority(PRIO_PROCESS, 0, nice) != 0) {
    error = "cannot set nice value " + std::to_string(nice) + " (" + std::strerror(errno) + ")";
    return false;
  }
  return true;
}

}  // namespace host
