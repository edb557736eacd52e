/*
 * Runs a weston process in a fresh temporary folder that serves as its runtime directory, and
 * waits until its socket appears there or the process ends. The constructor fills the members step
 * by step, so an early return leaves the later ones unset and the destructor undoes what was
 * reached. Clients get the folder and the socket name through clientEnvironment(); screenshot()
 * runs a second program against the same two values and reads the file it leaves. The socket name
 * is fixed, so the folder is what keeps instances apart.
 */
#include "weston_server.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "desktop/picture_file.h"
#include "program_run.h"
#include "server_stop.h"

extern char** environ;

namespace dvtest {
namespace fs = std::filesystem;

namespace {

constexpr const char* socketName = "dormivue-test";

bool westonInstalled() {
  return std::system("command -v weston >/dev/null 2>&1") == 0;
}

}  // namespace

WestonServer::WestonServer(int width, int height, const std::string& xDisplay, int scale) {
  if (!westonInstalled()) return;
  std::string folder = (fs::temp_directory_path() / "dormivue-weston-XXXXXX").string();
  // mkdtemp writes the real name over the X's in place; if it fails, runtimeDir_ stays empty and
  // the destructor removes nothing.
  if (mkdtemp(folder.data()) == nullptr) return;
  runtimeDir_ = folder;
  std::vector<std::string> args{
      "weston",
      xDisplay.empty() ? "--backend=headless-backend.so" : "--backend=x11-backend.so",
      "--use-pixman",
      "--debug",
      "--idle-time=0",
      std::string("--socket=") + socketName,
      "--width=" + std::to_string(width),
      "--height=" + std::to_string(height)};
  if (xDisplay.empty()) args.push_back("--scale=" + std::to_string(scale));
  std::vector<std::string> env;
  // These three are left out so that the values added below are the only ones; a headless weston
  // gets no DISPLAY at all.
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    if (!entry.starts_with("XDG_RUNTIME_DIR=") && !entry.starts_with("WAYLAND_DISPLAY=") &&
        !entry.starts_with("DISPLAY=")) {
      env.push_back(entry);
    }
  }
  env.push_back("XDG_RUNTIME_DIR=" + runtimeDir_);
  if (!xDisplay.empty()) env.push_back("DISPLAY=" + xDisplay);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string log = runtimeDir_ + "/weston.log";
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT, 0600);
  const int spawned = posix_spawnp(&pid_, "weston", &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    pid_ = -1;
    return;
  }
  const fs::path socketFile = fs::path(runtimeDir_) / socketName;
  // A weston that dies early ends the wait too, so the socket is looked for again before socket_
  // is set.
  if (waitUntil([&] { return fs::exists(socketFile) || !processAlive(pid_); }, 20) &&
      fs::exists(socketFile)) {
    socket_ = socketName;
  }
}

WestonServer::~WestonServer() {
  stopServer(pid_, "weston " + runtimeDir_);
  if (!runtimeDir_.empty()) {
    std::error_code ignored;
    fs::remove_all(runtimeDir_, ignored);
  }
}

void WestonServer::kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  // Reaps the child; clearing pid_ then keeps a second call from signalling a number that may have
  // passed to another process.
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

std::map<std::string, std::string> WestonServer::clientEnvironment() const {
  return {{"XDG_RUNTIME_DIR", runtimeDir_}, {"WAYLAND_DISPLAY", socket_}, {"DISPLAY", ""}};
}

std::optional<dv::Picture> WestonServer::screenshot() const {
  const fs::path folder = fs::path(runtimeDir_) / "shots";
  std::error_code error;
  // Older shots go first, or the loop below could return a picture from an earlier call.
  fs::remove_all(folder, error);
  fs::create_directories(folder, error);
  const std::string line = "cd '" + folder.string() + "' && env -u DISPLAY XDG_RUNTIME_DIR='" +
                           runtimeDir_ + "' WAYLAND_DISPLAY=" + socket_ +
                           " weston-screenshooter >/dev/null 2>&1";
  if (std::system(line.c_str()) != 0) return std::nullopt;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    dv::Picture picture;
    std::string ignored;
    if (host::readPicture(entry.path().string(), host::largestPictureSide, host::largestPictureSide,
                          picture, ignored))
      return picture;
  }
  return std::nullopt;
}

}  // namespace dvtest
