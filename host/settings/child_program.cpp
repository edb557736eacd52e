/*
 * Starts other programs through posix_spawnp, either handing the process id to the caller
 * (startChild) or waiting for the end and gathering the output (runChild). Both fill a SpawnSetup
 * and pass it to spawn().
 */
#include "settings/child_program.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace host {
namespace {

// Owns the two spawn objects and destroys them on every way out. The empty mask replaces the one a
// child would inherit from the calling thread.
struct SpawnSetup {
  posix_spawn_file_actions_t files;
  posix_spawnattr_t attributes;
  SpawnSetup() {
    posix_spawn_file_actions_init(&files);
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
  }
};

// argv must not be empty, as argv[0] names the program. args points into argv's strings and is
// terminated by a null. posix_spawnp returns its error number, so errno is not consulted.
pid_t spawn(const std::vector<std::string>& argv, SpawnSetup& setup, std::string& error) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  const int failed =
      posix_spawnp(&pid, args[0], &setup.files, &setup.attributes, args.data(), environ);
  if (failed != 0) {
    error = "cannot start " + argv[0] + ": " + std::strerror(failed);
    return -1;
  }
  return pid;
}

}  // namespace

pid_t startChild(const std::vector<std::string>& argv, std::string& error) {
  SpawnSetup setup;
  return spawn(argv, setup, error);
}

ChildOutput runChild(const std::vector<std::string>& argv) {
  ChildOutput result;
  int ends[2];
  // Close-on-exec keeps the pipe's own descriptors out of the child; the copies made by dup2 stay
  // open there.
  if (pipe2(ends, O_CLOEXEC) != 0) {
    result.output = std::string("cannot make a pipe: ") + std::strerror(errno);
    return result;
  }
  SpawnSetup setup;
  posix_spawn_file_actions_addopen(&setup.files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&setup.files, ends[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&setup.files, ends[1], STDERR_FILENO);
  const pid_t pid = spawn(argv, setup, result.output);
  // The parent's write end must go before the loop, or read() would never report the end of the
  // output.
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
