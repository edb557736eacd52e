/*
 * Runs programs for the tests and collects their exit status and output. A start builds argument
 * and environment lists, sends stdout and stderr to files in the test's scratch folder and returns
 * a pid; waitDormivue then waits with a bound and reads those files back. Plain runs go through
 * posix_spawn, while runs with a ChildSetup go through forkWith, which can set limits, change the
 * user or replace stdout with a pipe. Unprivileged runs as root use a copy of the build tree, made
 * once per test process, into which the paths in arguments and environment are translated.
 */
#include "program_run.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/capability.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

extern char** environ;

namespace dvtest {
namespace fs = std::filesystem;

namespace {

constexpr const char* profileName = "profile.db";
constexpr const char* outName = ".stdout";
constexpr const char* errName = ".stderr";

constexpr uid_t nobody = 65534;

// Without root there is nothing to give up: the program then runs as the present user, straight
// from the build tree.
bool asNobody(const ChildSetup& setup) {
  return setup.unprivileged && geteuid() == 0;
}

// Later sources win: the inherited environment first, then the profile and runtime folder of the
// test, then the caller's extra entries, which may override both.
std::vector<std::string> environmentFor(const ScratchFolder& folder,
                                        const std::map<std::string, std::string>& extra,
                                        const std::string& runtimeDir = privateRuntimeDir()) {
  std::map<std::string, std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const size_t equals = entry.find('=');
    if (equals != std::string::npos) env[entry.substr(0, equals)] = entry.substr(equals + 1);
  }
  env["USER_INI"] = folder.file(profileName);
  env["XDG_RUNTIME_DIR"] = runtimeDir;
  // A module path set in the shell that runs the tests must not reach the program; a test that
  // wants one passes it in extra.
  env.erase("DORMIVUE_MODULE_PATH");
  for (const auto& [key, value] : extra) env[key] = value;
  std::vector<std::string> out;
  for (const auto& [key, value] : env) out.push_back(key + "=" + value);
  return out;
}

// The pointers borrow the strings' own memory, so texts must stay alive and unchanged until the
// program has been started. The closing null is what execve and posix_spawn take as the end of the
// list.
std::vector<char*> pointersTo(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (auto& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// A user id that no other process has: one per test process (its tests run one
// after another, and each waits for its program), far above the ordinary ones.
uid_t processLimitUser() {
  return 0x70000000u + static_cast<uid_t>(getpid());
}

// Root is never limited, and neither is a process with CAP_SYS_RESOURCE or
// CAP_SYS_ADMIN (a container may have left them out of the bounding set already): as root the real
// user id changes (the limit counts its processes) while the effective one stays, so that the build
// tree can still be read where a private home holds it, and the program gets neither capability at
// exec. The limit comes after the change: one already exceeded then would make exec itself fail.
bool dropFromBoundingSet(int capability) {
  // A drop that fails is still good enough if the second call reads 0, which means that the
  // capability is already missing from the bounding set.
  return prctl(PR_CAPBSET_DROP, capability, 0, 0, 0) == 0 ||
         prctl(PR_CAPBSET_READ, capability, 0, 0, 0) == 0;
}

// Called in the forked child just before exec. A false result ends the child with 126, so that a
// test never runs the program without the limit it asked for.
bool limitProcesses(long long limit, uid_t ownUser) {
  if (geteuid() == 0) {
    if (!dropFromBoundingSet(CAP_SYS_RESOURCE) || !dropFromBoundingSet(CAP_SYS_ADMIN) ||
        setresuid(ownUser, 0, 0) != 0) {
      return false;
    }
  }
  const rlimit processes{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
  return setrlimit(RLIMIT_NPROC, &processes) == 0;
}

// Only async-signal-safe calls between fork and exec: the test program has threads.
pid_t forkWith(const ScratchFolder& folder, const std::vector<std::string>& args,
               const ChildSetup& setup, const std::map<std::string, std::string>& extraEnv,
               int (&piped)[2]) {
  // Everything that allocates memory or takes a lock is done from here up to fork; the child
  // merely uses the finished strings and pointers.
  const bool unprivileged = asNobody(setup);
  if (unprivileged && unprivilegedCopy().folder.empty()) {
    // The reason goes where the program's stderr would go, so waitDormivue, given the pid -1,
    // still returns it in err.
    std::ofstream(folder.file(errName)) << unprivilegedCopy().error << "\n";
    return -1;
  }
  // programName changes argv[0] alone; the file executed stays the one in program below.
  std::vector<std::string> argv{setup.programName.empty() ? DV_DORMIVUE_PROGRAM
                                                          : setup.programName};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> env = unprivileged
                                     ? environmentFor(folder, extraEnv, unprivilegedRuntimeDir())
                                     : environmentFor(folder, extraEnv);
  const std::string program =
      unprivileged ? inUnprivilegedCopy(DV_DORMIVUE_PROGRAM) : DV_DORMIVUE_PROGRAM;
  if (unprivileged) {
    // Besides rewriting the paths, this copies named build files that the copy lacks, so it has to
    // happen before the pointers are taken and before fork.
    for (std::string& word : argv) word = inUnprivilegedCopy(word);
    for (std::string& entry : env) entry = inUnprivilegedCopy(entry);
  }
  auto argvPointers = pointersTo(argv);
  auto envPointers = pointersTo(env);
  const std::string out = folder.file(outName);
  const std::string err = folder.file(errName);
  int unread[2] = {-1, -1};
  if (setup.stdoutUnread && pipe(unread) != 0) return -1;
  if (setup.stdoutPiped && pipe(piped) != 0) return -1;
  // Worked out before fork, because getpid() in the child would give the child's number and so
  // another user id for each run.
  const uid_t ownUser = processLimitUser();
  const pid_t pid = fork();
  if (pid != 0) {
    // The parent keeps neither end and the child closes its spare read end before exec, so the
    // program's writes meet a pipe without a reader: EPIPE or SIGPIPE.
    if (setup.stdoutUnread) close(unread[0]), close(unread[1]);
    // While the parent held this write end, readUntilClosed would never see the end of the output.
    if (setup.stdoutPiped) close(piped[1]);
    return pid;
  }
  // The test program may have blocked signals; the child starts with none blocked.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  const int in = open("/dev/null", O_RDONLY);
  dup2(in, STDIN_FILENO);
  if (setup.stdoutUnread) {
    dup2(unread[1], STDOUT_FILENO);
  } else if (setup.stdoutPiped) {
    dup2(piped[1], STDOUT_FILENO);
  } else {
    dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDOUT_FILENO);
  }
  if (setup.closeStderr) {
    close(STDERR_FILENO);
  } else {
    dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDERR_FILENO);
  }
  // Closes descriptors 3 to 63: the originals behind the dup2 calls above, and what the test
  // program had open. A spare write end left in the program would keep the pipe from ending when
  // it closes stdout.
  for (int fd = STDERR_FILENO + 1; fd < 64; ++fd) close(fd);
  // The limit holds for regular files, the captured stdout and stderr included, but not for a
  // pipe.
  if (setup.fileSizeLimit >= 0) {
    const rlimit limit{static_cast<rlim_t>(setup.fileSizeLimit),
                       static_cast<rlim_t>(setup.fileSizeLimit)};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  if (unprivileged) {
    // The user id goes last: once it is given up, the process may no longer change its groups.
    if (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0) _exit(126);
  }
  if (setup.processLimit >= 0 && !limitProcesses(setup.processLimit, ownUser)) _exit(126);
  execve(program.c_str(), argvPointers.data(), envPointers.data());
  // Reached only when execve fails; 127 tells that apart from the 126 of a failed preparation.
  // _exit skips the static destructors, which would otherwise delete, from the child, the runtime
  // folders and the copy that the parent still uses.
  _exit(127);
}

}  // namespace

std::string dormivueProgram() {
  return DV_DORMIVUE_PROGRAM;
}

std::string boxmoverPath() {
  return std::string(DV_HOST_TEST_MODULE_DIR) + "/boxmover.so";
}

std::vector<std::string> ScratchFolder::files() const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(path())) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(profileName, 0) == 0 || name == outName || name == errName) continue;
    names.push_back(name);
  }
  return names;
}

namespace {

// Removed as the test program ends; path() is empty when it could not be made.
struct RuntimeFolder : TemporaryFolder {
  explicit RuntimeFolder(uid_t owner = geteuid()) : TemporaryFolder("dormivue-runtime-") {
    if (path().empty()) return;
    // The owner differs only when root makes the folder for nobody, and root may give a folder
    // away.
    if (owner != geteuid() && chown(path().c_str(), owner, owner) != 0) {
      std::fprintf(stderr, "cannot give %s to user %d\n", path().c_str(), static_cast<int>(owner));
      std::abort();
    }
  }
};

// Removed as the test program ends.
struct MadeCopy : UnprivilegedCopy {
  // Ends with either folder or error filled. Success takes both exit status 0 and exactly one line
  // of output, which is the folder; anything else the script said, its stderr included, becomes
  // the error.
  MadeCopy() {
    const std::string command =
        "CMAKE='" DV_CMAKE_COMMAND "' sh '" DV_UNPRIVILEGED_COPY_SCRIPT "' '" DV_BUILD_DIR "' 2>&1";
    FILE* script = popen(command.c_str(), "r");
    if (script == nullptr) {
      error = "unprivileged copy: cannot start " DV_UNPRIVILEGED_COPY_SCRIPT;
      return;
    }
    std::string said;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, script)) > 0;) said.append(buffer, n);
    const int status = pclose(script);
    while (!said.empty() && said.back() == '\n') said.pop_back();
    if (status == 0 && said.find('\n') == std::string::npos && !said.empty()) {
      folder = said;
    } else {
      error = said.empty() ? "unprivileged copy: " DV_UNPRIVILEGED_COPY_SCRIPT " failed" : said;
    }
  }
  ~MadeCopy() {
    // The error code version of remove_all is used because an exception must not leave a
    // destructor.
    std::error_code ignored;
    if (!folder.empty()) fs::remove_all(folder, ignored);
  }
};

// A file of the build tree that the copy does not hold yet (a test's helper program,
// say) is copied in as a run names it, readable (and, if it runs, runnable) by all.
void copyNamedFiles(const std::string& text, const std::string& copy) {
  // The check for an existing file and the copying belong together: two threads naming the same
  // file must not both find it missing.
  static std::mutex copying;
  const std::lock_guard guard(copying);
  const std::string tree = DV_BUILD_DIR "/";
  for (size_t at = text.find(tree); at != std::string::npos; at = text.find(tree, at + 1)) {
    // A path ends at a colon or at the end of the text, so lists work too: with the tree /b/,
    // X=/b/a.so:/b/c yields a.so and then c.
    const size_t end = text.find(':', at);
    const std::string relative =
        text.substr(at + tree.size(), end == std::string::npos ? end : end - at - tree.size());
    const fs::path from = tree + relative;
    const fs::path to = fs::path(copy) / relative;
    std::error_code error;
    if (!fs::is_regular_file(from, error) || fs::exists(to, error)) continue;
    // Collected from the deepest folder upwards and made in reverse: for d/e/f.so with neither
    // folder there, the list holds d/e and d, and d is created first.
    std::vector<fs::path> missing;
    for (fs::path folder = to.parent_path(); !fs::exists(folder, error);
         folder = folder.parent_path()) {
      missing.push_back(folder);
    }
    for (auto folder = missing.rbegin(); folder != missing.rend(); ++folder) {
      fs::create_directory(*folder, error);
      // Set explicitly, as the umask could have taken away the rights others need to enter: the
      // result is rwxr-xr-x.
      fs::permissions(*folder, fs::perms::all & ~(fs::perms::group_write | fs::perms::others_write),
                      error);
    }
    fs::copy_file(from, to, error);
    // The owner's execute bit decides for everyone: the copy gets 0755 with it and 0644 without.
    const bool runs =
        (fs::status(from, error).permissions() & fs::perms::owner_exec) != fs::perms::none;
    fs::permissions(
        to,
        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
            fs::perms::others_read |
            (runs ? fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec
                  : fs::perms::none),
        error);
  }
}

// The search goes on behind the inserted text, so a replacement that itself contains from is not
// replaced again and the loop ends.
void replaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

// Made at the first call and shared by all later runs of this test process.
const std::string& privateRuntimeDir() {
  static const RuntimeFolder folder;
  return folder.path();
}

const std::string& unprivilegedRuntimeDir() {
  // As nobody, the program needs a folder that belongs to that user; without root the user does
  // not change, so the private one serves.
  if (geteuid() != 0) return privateRuntimeDir();
  static const RuntimeFolder folder(nobody);
  return folder.path();
}

// The first call runs the copy script and may take a while. A failure is kept as well, so later
// calls return the same error without trying again.
const UnprivilegedCopy& unprivilegedCopy() {
  static const MadeCopy copy;
  return copy;
}

// Returns the text unchanged when there is no copy; forkWith has ruled that out before it calls
// this.
std::string inUnprivilegedCopy(const std::string& text) {
  const std::string& copy = unprivilegedCopy().folder;
  if (copy.empty()) return text;
  copyNamedFiles(text, copy);
  // With the source tree /s/ and the build tree /s/b/, /s/b/x becomes x in the copy and /s/y
  // becomes source/y. The other order would turn /s/b/x into source/b/x.
  std::string result = text;
  // The build tree first: it may lie inside the source tree.
  replaceAll(result, DV_BUILD_DIR "/", copy + "/");
  replaceAll(result, DV_SOURCE_DIR "/", copy + "/source/");
  return result;
}

// Finds a name that starts with the given one plus .tmp-, the first in directory order if there
// are several, and returns its full path, or an empty string if there is none.
std::string unfinishedFile(const ScratchFolder& folder, const std::string& name) {
  for (const std::string& file : folder.files()) {
    if (file.rfind(name + ".tmp-", 0) == 0) return folder.file(file);
  }
  return "";
}

pid_t startDormivue(const ScratchFolder& folder, const std::vector<std::string>& args,
                    const std::map<std::string, std::string>& env) {
  return startProgram(DV_DORMIVUE_PROGRAM, folder, args, env);
}

pid_t startProgram(const std::string& program, const ScratchFolder& folder,
                   const std::vector<std::string>& args,
                   const std::map<std::string, std::string>& env) {
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> environment = environmentFor(folder, env);
  auto argvPointers = pointersTo(argv);
  auto envPointers = pointersTo(environment);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, folder.file(outName).c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, folder.file(errName).c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The test program may have blocked signals; the child starts with none blocked.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0].c_str(), &actions, &attributes, argvPointers.data(),
                  envPointers.data()) != 0) {
    // After a failed posix_spawn the value of pid is unspecified, and waitDormivue relies on a
    // number not above 0 to skip the waiting.
    pid = -1;
  }
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// A program that outlives the bound is killed and reaped, and exitCode and signal keep their
// initial values, as they do for a failed start. The output files are read in all of these cases.
ProgramResult waitDormivue(const ScratchFolder& folder, pid_t pid, int boundSeconds) {
  ProgramResult result;
  if (pid > 0) {
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child runs and its pid once it has ended, which
    // also reaps it.
    const bool ended =
        waitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, boundSeconds);
    if (!ended) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    } else if (WIFEXITED(status)) {
      result.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
      result.signal = WTERMSIG(status);
    }
  }
  result.out = readFile(folder.file(outName));
  result.err = readFile(folder.file(errName));
  return result;
}

ProgramResult runDormivue(const ScratchFolder& folder, const std::vector<std::string>& args,
                          const std::map<std::string, std::string>& env) {
  return waitDormivue(folder, startDormivue(folder, args, env));
}

ProgramResult runProgram(const std::string& program, const ScratchFolder& folder,
                         const std::vector<std::string>& args,
                         const std::map<std::string, std::string>& env) {
  return waitDormivue(folder, startProgram(program, folder, args, env));
}

// Asks ready at least once, even with a bound of 0, and once more after the time is up. It is not
// called again after returning true, which waitDormivue needs because its condition reaps the
// child.
bool waitUntil(const std::function<bool()>& ready, int boundSeconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(boundSeconds);
  while (std::chrono::steady_clock::now() < end) {
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return ready();
}

// An exited child stays a zombie until waited for; that counts as gone.
bool processAlive(pid_t pid) {
  siginfo_t info{};
  // WNOWAIT leaves the exit status in place for a later waitDormivue. With WNOHANG a running child
  // gives success and si_pid 0; one that was already reaped makes waitid fail, which also counts
  // as not alive.
  return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == 0;
}

// Only as root does limitProcesses move the program to a user id of its own; otherwise the limit
// also counts the other processes of the present user.
bool processLimitCountsOnlyTheProgram() {
  return geteuid() == 0;
}

namespace {

// Until the program and whatever it started have closed the pipe, or the bound.
std::string readUntilClosed(int fd, int boundSeconds) {
  std::string text;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(boundSeconds);
  while (std::chrono::steady_clock::now() < end) {
    pollfd ready{fd, POLLIN, 0};
    // Waits at most 200 ms at a time so that the bound is looked at even when nothing arrives; a
    // timeout or an interrupted poll just tries again.
    if (poll(&ready, 1, 200) <= 0) continue;
    char buffer[4096];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) break;
    text.append(buffer, static_cast<size_t>(got));
  }
  return text;
}

}  // namespace

ProgramResult runDormivueWith(const ScratchFolder& folder, const std::vector<std::string>& args,
                              const ChildSetup& setup,
                              const std::map<std::string, std::string>& env) {
  std::error_code ignored;
  // Removed before the start, since forkWith may write its own error there. Text of an earlier run
  // would otherwise come back when stderr is closed or the start fails early.
  std::filesystem::remove(folder.file(errName), ignored);
  int piped[2] = {-1, -1};
  const pid_t pid = forkWith(folder, args, setup, env, piped);
  if (!setup.stdoutPiped || pid < 0) return waitDormivue(folder, pid);
  // Read before waiting: a program that fills the pipe blocks until someone reads, and so would
  // never end.
  std::string out = readUntilClosed(piped[0], 120);
  close(piped[0]);
  ProgramResult result = waitDormivue(folder, pid);
  // Replaces what waitDormivue read from the stdout file, which a piped run does not write.
  result.out = std::move(out);
  return result;
}

pid_t startDormivueWith(const ScratchFolder& folder, const std::vector<std::string>& args,
                        const ChildSetup& setup, const std::map<std::string, std::string>& env) {
  std::error_code ignored;
  std::filesystem::remove(folder.file(errName), ignored);
  int piped[2] = {-1, -1};
  const pid_t pid = forkWith(folder, args, setup, env, piped);
  // Only a run that is waited for reads a piped stdout.
  if (piped[0] >= 0) close(piped[0]);
  return pid;
}

// A file that is missing or cannot be opened gives an empty string, the same as an empty file.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A final newline adds no empty line: "a\n\nb\n" gives a, an empty line and b, and an empty text
// gives no lines.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

}  // namespace dvtest
