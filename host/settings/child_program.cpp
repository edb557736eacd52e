#include "settings/child_program.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "process/child_process.h"

namespace host {
namespace {

void readAll(int fd, std::string& into) {
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) != 0;) {
    if (n > 0)
      into.append(buffer, static_cast<size_t>(n));
    else if (errno != EINTR)
      break;
  }
}

}  // namespace

ChildOutput runChild(const std::vector<std::string>& argv) {
  ChildOutput result;
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) {
    result.output = std::string("cannot make a pipe: ") + std::strerror(errno);
    return result;
  }
  const int nothing = open("/dev/null", O_RDONLY | O_CLOEXEC);
  auto child = ChildProcess::start(argv, result.output, {nothing, ends[1]});
  if (nothing >= 0) close(nothing);
  close(ends[1]);
  if (child) {
    readAll(ends[0], result.output);
    result.exitCode = child->wait().exitCode;
  }
  close(ends[0]);
  return result;
}

}  // namespace host
