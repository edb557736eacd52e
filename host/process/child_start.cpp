/*
 * Finds a program on PATH, forks and execs it with the requested streams, and returns its pid,
 * which the caller has to reap. Whatever allocates memory is done before the fork; the child makes
 * only plain system calls and leaves by _exit when one that it checks fails.
 */
#include "process/child_start.h"

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace host {
namespace {

// Before the fork: the search builds strings, which the child may not.
std::string programPath(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  const char* path = std::getenv("PATH");
  const std::string folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  // Runs once more when start equals the size, so that "/bin:" also tries the empty last entry,
  // taken as the current directory.
  for (size_t start = 0; start <= folders.size();) {
    const size_t end = std::min(folders.find(':', start), folders.size());
    const std::string folder = end > start ? folders.substr(start, end - start) : ".";
    const std::string candidate = folder + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return "";
}

// Between fork and exec only async-signal-safe calls: the host has threads.
[[noreturn]] void becomeChild(const char* program, char* const* argv, pid_t parent,
                              const ChildStreams& streams) {
  // A blocked signal stays blocked across exec; the empty mask lets the SIGTERM set up below reach
  // the program.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != parent) _exit(127);  // the parent ended before the line above
  if (streams.input >= 0 && dup2(streams.input, STDIN_FILENO) < 0) _exit(127);
  if (streams.output >= 0 &&
      (dup2(streams.output, STDOUT_FILENO) < 0 || dup2(streams.output, STDERR_FILENO) < 0)) {
    _exit(127);
  }
  // execv returns only on failure. The parent already has a pid by then, so the failure shows up
  // as exit status 127.
  execv(program, argv);
  _exit(127);
}

}  // namespace

pid_t startChildProcess(const std::vector<std::string>& argv, const ChildStreams& streams,
                        std::string& error) {
  const std::string program = programPath(argv.at(0));
  if (program.empty()) {
    error = "cannot start " + argv[0] + ": " + std::strerror(ENOENT);
    return -1;
  }
  std::vector<std::string> texts = argv;
  std::vector<char*> pointers;
  // The pointers refer into `texts`, which must not change or go away before the exec.
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) {
    error = "cannot start " + argv[0] + ": " + std::strerror(errno);
    return -1;
  }
  if (pid == 0) becomeChild(program.c_str(), pointers.data(), parent, streams);
  return pid;
}

}  // namespace host
