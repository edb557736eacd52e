/*
 * Runs the saver as a child process and follows it from fork to reaping. start forks, execs and
 * opens the pidfd that the loop waits on; reap then collects the status without blocking, while
 * stopWithin and the destructor force an end. After start, reaped_ guards each kill and wait,
 * because the kernel may give a reaped child's pid to another process.
 */
#include "idle/saver_child.h"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace host::idle {
namespace {

// The kernel marks a pidfd close-on-exec, so a saver started later does not inherit it.
int openPidfd(pid_t pid) {
  return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
}

// Between fork and exec only async-signal-safe calls: the daemon has threads.
[[noreturn]] void becomeSaver(char* const* argv, pid_t daemon) {
  // The signal mask survives exec: a SIGTERM blocked in the daemon would stay blocked in the
  // saver.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != daemon) _exit(127);  // the daemon died before the line above
  // A failed exec shows up as exit status 127, not as an error from start.
  execv(argv[0], argv);
  _exit(127);
}

}  // namespace

std::unique_ptr<SaverChild> SaverChild::start(const std::vector<std::string>& argv,
                                              std::string& error) {
  // Copied and laid out before the fork, because the child must not allocate memory.
  std::vector<std::string> texts = argv;
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  const pid_t daemon = getpid();
  const pid_t pid = fork();
  if (pid < 0) {
    error = std::string("cannot start the saver: ") + std::strerror(errno);
    return nullptr;
  }
  if (pid == 0) becomeSaver(pointers.data(), daemon);
  const int pidfd = openPidfd(pid);
  if (pidfd < 0) {
    error = std::string("cannot watch the saver (pidfd_open): ") + std::strerror(errno);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return nullptr;
  }
  return std::unique_ptr<SaverChild>(new SaverChild(pid, pidfd));
}

SaverChild::~SaverChild() {
  if (!reaped_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  close(pidfd_);
}

void SaverChild::signal(int number) const {
  if (!reaped_) kill(pid_, number);
}

bool SaverChild::reap(ChildStatus& status) {
  if (reaped_) return true;
  int raw = 0;
  pid_t got = 0;
  do {
    got = waitpid(pid_, &raw, WNOHANG);
  } while (got < 0 && errno == EINTR);
  if (got == 0) return false;
  reaped_ = true;
  if (got < 0) return true;  // reaped elsewhere; nothing to tell
  // Exit status 3 gives {3, 0}, death by signal 11 gives {-1, 11}.
  if (WIFEXITED(raw)) {
    status = {WEXITSTATUS(raw), 0};
  } else if (WIFSIGNALED(raw)) {
    status = {-1, WTERMSIG(raw)};
  }
  return true;
}

bool SaverChild::stopWithin(int waitMilliseconds, ChildStatus& status) {
  signal(SIGTERM);
  pollfd ended{pidfd_, POLLIN, 0};
  bool killed = false;
  while (!reap(status)) {
    // After SIGKILL the wait has no limit, since the child can neither catch nor ignore that
    // signal.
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

}  // namespace host::idle
