/*
 * Runs the program under test as a child process and reports how it ended and what it wrote to
 * stderr. startDormivue sends stderr to a file and returns the pid with the file's path; waitFor
 * takes both, reaps the child and reads the file back. Call waitFor once for each start, since a
 * reaped pid no longer names the child.
 */
#include "program_run.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace dvtest {

Running startDormivue(const std::vector<std::string>& args,
                      const std::vector<std::string>& environment) {
  static int counter = 0;
  Running running;
  // The pid keeps test programs running side by side apart, and the counter the runs within one of
  // them.
  running.stderrPath = std::string(DV_BINARY_DIR) + "/test-output/display-stderr-" +
                       std::to_string(getpid()) + "-" + std::to_string(++counter) + ".txt";
  std::vector<std::string> argStrings{DV_DORMIVUE_PROGRAM};
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  std::vector<std::string> envStrings;
  for (char** e = environ; *e != nullptr; ++e) envStrings.emplace_back(*e);
  envStrings.insert(envStrings.end(), environment.begin(), environment.end());
  std::vector<char*> argv;
  // argv and envp only point into the string vectors, which must not grow after this. Both lists
  // end with a null, as posix_spawn requires.
  for (auto& a : argStrings) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (auto& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);
  mkdir((std::string(DV_BINARY_DIR) + "/test-output").c_str(), 0755);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, running.stderrPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  // The test program may have blocked signals; the child starts with none blocked.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  if (posix_spawn(&running.pid, argv[0], &actions, &attributes, argv.data(), envp.data()) != 0) {
    // Marks the failed start; waitFor then returns at once with a default Finished.
    running.pid = -1;
  }
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return running;
}

Finished waitFor(const Running& running, int boundSeconds) {
  Finished finished;
  if (running.pid <= 0) return finished;
  int status = 0;
  const bool done = waitUntil([&] { return waitpid(running.pid, &status, WNOHANG) == running.pid; },
                              boundSeconds);
  // A child that outstays the limit is killed and reaped, so none is left behind. Its exited stays
  // false and its signal 0, which tells a timeout from a child that died of a signal by itself.
  if (!done) {
    kill(running.pid, SIGKILL);
    waitpid(running.pid, &status, 0);
  }
  finished.exited = done && WIFEXITED(status);
  finished.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  finished.signal = done && WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  std::ifstream in(running.stderrPath);
  std::stringstream text;
  text << in.rdbuf();
  finished.errors = text.str();
  return finished;
}

bool waitUntil(const std::function<bool()>& ready, int boundSeconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(boundSeconds);
  while (std::chrono::steady_clock::now() < end) {
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // A last look after the deadline, so even a limit of 0 seconds asks once.
  return ready();
}

// An exited child stays a zombie until waited for; that counts as gone.
bool processAlive(pid_t pid) {
  siginfo_t info{};
  // WNOWAIT leaves an exited child for waitFor to reap. si_pid stays 0 while the child runs, and
  // waitid fails for a pid that is not an unreaped child of this process, which also counts as
  // gone.
  return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == 0;
}

}  // namespace dvtest
