#include "settings/child_program.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "process/child_start.h"

namespace host {

pid_t startChild(const std::vector<std::string>& argv, std::string& error) {
  return startChildProcess(argv, {}, error);
}

ChildOutput runChild(const std::vector<std::string>& argv) {
  ChildOutput result;
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) {
    result.output = std::string("cannot make a pipe: ") + std::strerror(errno);
    return result;
  }
  const int nothing = open("/dev/null", O_RDONLY | O_CLOEXEC);
  const pid_t pid = startChildProcess(argv, {nothing, ends[1]}, result.output);
  if (nothing >= 0) close(nothing);
  close(ends[1]);
  if (pid >= 0) {
    char buffer[4096];
    for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) != 0;) {
      if (n > 0)
        result.output.append(buffer, static_cast<size_t>(n));
      else if (errno != EINTR)
        break;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  }
  close(ends[0]);
  return result;
}

}  // namespace host
