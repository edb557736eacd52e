/*
 * Starts a program by fork and exec and follows it until it is reaped. start() finds the program,
 * forks and opens a pidfd; wait() and stopWithin() then alternate between reap(), which asks
 * without blocking, and a poll on that pidfd. The flag reaped_ ties the methods together: once it
 * is set, the pid may belong to another process, so nothing signals or waits for it again.
 */
#include "process/child_process.h"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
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
  // An empty entry means the current directory: "/bin::/opt" tries /bin, ".", then /opt. The <=
  // lets a trailing colon count as such an entry too.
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
  // The signal mask survives exec, so without this the program would start with the host's blocked
  // signals and never receive the SIGTERM requested below.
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
  execv(program, argv);
  _exit(127);
}

pid_t startProcess(const std::vector<std::string>& argv, const ChildStreams& streams,
                   std::string& error) {
  const std::string program = programPath(argv.at(0));
  if (program.empty()) {
    error = "cannot start " + argv[0] + ": " + std::strerror(ENOENT);
    return -1;
  }
  // execv takes pointers to writable chars, hence the copies. All of this is built before the fork
  // because it allocates.
  std::vector<std::string> texts = argv;
  std::vector<char*> pointers;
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

int openPidfd(pid_t pid) {
  return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
}

}  // namespace

std::unique_ptr<ChildProcess> ChildProcess::start(const std::vector<std::string>& argv,
                                                  std::string& error, const ChildStreams& streams) {
  const pid_t pid = startProcess(argv, streams, error);
  if (pid < 0) return nullptr;
  // The pid cannot be reused before this call: a child that has already ended stays a zombie until
  // it is waited for.
  const int pidfd = openPidfd(pid);
  if (pidfd < 0) {
    error = "cannot watch " + argv[0] + " (pidfd_open): " + std::strerror(errno);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return nullptr;
  }
  return std::unique_ptr<ChildProcess>(new ChildProcess(pid, pidfd));
}

ChildProcess::~ChildProcess() {
  if (!reaped_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  close(pidfd_);
}

void ChildProcess::signal(int number) const {
  if (!reaped_) kill(pid_, number);
}

bool ChildProcess::reap(ChildStatus& status) {
  if (reaped_) return true;
  int raw = 0;
  pid_t got = 0;
  // With WNOHANG, 0 means still running. Exit code 3 gives {3, 0}, death by SIGKILL gives {-1, 9};
  // a later call returns true and leaves status as it was.
  do {
    got = waitpid(pid_, &raw, WNOHANG);
  } while (got < 0 && errno == EINTR);
  if (got == 0) return false;
  reaped_ = true;
  if (got < 0) return true;  // reaped elsewhere; nothing to tell
  if (WIFEXITED(raw)) {
    status = {WEXITSTATUS(raw), 0};
  } else if (WIFSIGNALED(raw)) {
    status = {-1, WTERMSIG(raw)};
  }
  return true;
}

ChildStatus ChildProcess::wait() {
  ChildStatus status;
  pollfd ended{pidfd_, POLLIN, 0};
  while (!reap(status)) poll(&ended, 1, -1);
  return status;
}

bool ChildProcess::stopWithin(int waitMilliseconds, ChildStatus& status) {
  signal(SIGTERM);
  pollfd ended{pidfd_, POLLIN, 0};
  bool killed = false;
  while (!reap(status)) {
    // After SIGKILL the wait has no limit, since the signal cannot be caught. An interrupted poll
    // returns -1 and only leads to another reap.
    const int ready = poll(&ended, 1, killed ? -1 : waitMilliseconds);
    if (ready == 0) {
      signal(SIGKILL);
      killed = true;
    }
  }
  return killed;
}

std::string describeStatus(const ChildStatus& status) {
  if (status.signal != 0) {
    return "was killed by signal " + std::to_string(status.signal) + " (" +
           strsignal(status.signal) + ")";
  }
  return "ended with status " + std::to_string(status.exitCode);
}

}  // namespace host
