/*
 * Runs a headless mutter on a private session bus, inside a temporary folder that serves as its
 * home and runtime directory. The constructor forks dbus-run-session, waits for the Wayland socket
 * and then reads the bus address and mutter's process id from files in that folder. If a step
 * fails, why_ holds the reason and the remaining steps are skipped. The destructor ends the whole
 * process group before it removes the folder.
 */
#include "mutter_server.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "program_run.h"

extern char** environ;

namespace dvtest {
namespace fs = std::filesystem;

namespace {

constexpr const char* socketName = "dormivue-test";

bool installed(const char* program) {
  return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

// The pointers lead into texts, which must stay alive and unchanged until exec; the closing null
// is what exec needs to find the end.
std::vector<char*> pointersTo(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (auto& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

MutterServer::MutterServer(const std::vector<std::pair<int, int>>& monitors) {
  if (!installed("mutter") || !installed("dbus-run-session")) {
    why_ = "mutter or dbus-run-session is not installed";
    missing_ = true;
    return;
  }
  // mkdtemp writes the final name over the X's in place. folder_ is set only after it succeeds, so
  // the destructor never removes a folder that was not made here.
  std::string folder = (fs::temp_directory_path() / "dormivue-mutter-XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) {
    why_ = "no folder for mutter";
    return;
  }
  folder_ = folder;
  // The bus's address is known only inside dbus-run-session: a shell there leaves it,
  // and its own process id, which becomes mutter's, in the folder.
  std::vector<std::string> args{"dbus-run-session",
                                "--",
                                "sh",
                                "-c",
                                "printf %s \"$DBUS_SESSION_BUS_ADDRESS\" >\"$0/bus\" && "
                                "echo $$ >\"$0/mutter.pid\" && exec \"$@\"",
                                folder_,
                                "mutter",
                                "--headless",
                                "--wayland",
                                "--no-x11",
                                std::string("--wayland-display=") + socketName};
  // For the shell, folder_ is $0 and the words after it are "$@", so options added here reach
  // mutter: 800 and 600 become --virtual-monitor 800x600.
  for (const auto& [width, height] : monitors) {
    args.push_back("--virtual-monitor");
    args.push_back(std::to_string(width) + "x" + std::to_string(height));
  }
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string key = entry.substr(0, entry.find('='));
    // Without these the child cannot find the desktop that the tests run on; the loop below points
    // the folders at folder_ instead.
    if (key != "DISPLAY" && key != "WAYLAND_DISPLAY" && !key.starts_with("XDG_") && key != "HOME" &&
        key != "DBUS_SESSION_BUS_ADDRESS") {
      env.push_back(entry);
    }
  }
  for (const char* name :
       {"HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
    env.push_back(std::string(name) + "=" + folder_);
  }
  // Prepared before the fork, so the child has no strings or vectors to build before exec.
  auto argv = pointersTo(args);
  auto envp = pointersTo(env);
  const int log = open((folder_ + "/mutter.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  group_ = fork();
  if (group_ == 0) {
    // Its own group, so that the bus and mutter end together; and with the test program.
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // A signal mask survives fork and exec; a blocked SIGTERM would keep the destructor's signal
    // pending.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (log >= 0) {
      dup2(log, STDOUT_FILENO);
      dup2(log, STDERR_FILENO);
    }
    execvpe("dbus-run-session", argv.data(), envp.data());
    // _exit skips the exit handlers and buffered output that the child copied from the test
    // program.
    _exit(127);
  }
  if (log >= 0) close(log);
  if (group_ < 0) {
    why_ = "cannot start mutter";
    return;
  }
  // Set in the parent as well, so the group exists whichever process runs first.
  setpgid(group_, group_);
  const fs::path socketFile = fs::path(folder_) / socketName;
  // The wait also ends when the child dies, hence the second look for the socket.
  if (waitUntil([&] { return fs::exists(socketFile) || !processAlive(group_); }, 30) &&
      fs::exists(socketFile)) {
    socket_ = socketName;
    busAddress_ = readFile(folder_ + "/bus");
    mutter_ = std::atoi(readFile(folder_ + "/mutter.pid").c_str());
  } else {
    why_ = "mutter did not start: " + readFile(folder_ + "/mutter.log");
  }
}

// A stop signal to the whole group again and again, then a kill: mutter that misses one
// or stalls in its exit cannot hang the test's end.
MutterServer::~MutterServer() {
  // Negating a failed fork's -1 would signal process 1, and 0 would mean the test's own group.
  if (group_ > 0) {
    const bool ended = waitUntil(
        [&] {
          ::kill(-group_, SIGTERM);
          return waitpid(group_, nullptr, WNOHANG) == group_;
        },
        5);
    if (!ended) {
      ::kill(-group_, SIGKILL);
      waitpid(group_, nullptr, 0);
    }
  }
  if (!folder_.empty()) {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
}

void MutterServer::endMutter() {
  // Ends mutter but not its bus. The process id is 0 if its file held no number, and kill would
  // take 0 for the caller's own group.
  if (mutter_ > 0) ::kill(mutter_, SIGTERM);
}

std::map<std::string, std::string> MutterServer::clientEnvironment() const {
  // Wayland clients look up the bare socket name in XDG_RUNTIME_DIR, so the two entries belong
  // together.
  return {{"XDG_RUNTIME_DIR", folder_},
          {"WAYLAND_DISPLAY", socket_},
          {"DBUS_SESSION_BUS_ADDRESS", busAddress_},
          {"DISPLAY", ""}};
}

}  // namespace dvtest
