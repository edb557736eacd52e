/*
 * Runs a headless sway in a temporary folder and drives it from outside. The constructor checks
 * for the programs, makes the folders, starts sway and creates the outputs in turn; the first
 * failure leaves its reason in error_ and ends the set-up. Later questions and commands each start
 * a short-lived swaymsg or grim through runClientTo(), which sends its output to a file or takes
 * the sockets' names from clientEnvironment(). As root, sway and its clients run as nobody. pid_
 * is above 0 only while a sway is held, and most calls give an empty answer otherwise.
 */
#include "sway_server.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "program_run.h"
#include "server_stop.h"

extern char** environ;

namespace dvtest {
namespace fs = std::filesystem;

namespace {

// The bound of each single wait, not of the whole set-up: creating one output goes through several
// such waits in turn.
constexpr int startBoundSeconds = 30;

// The search is made here because execve() does none. An empty PATH entry is skipped, not taken as
// the current folder; the result is empty when nothing executable is found.
std::string onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');) {
    const std::string candidate = folder + "/" + program;
    if (!folder.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

// Empty when all four are there; without swaybg and grim it gives "not installed: swaybg, grim".
std::string missingPrograms() {
  std::string missing;
  for (const char* program : {"sway", "swaymsg", "swaybg", "grim"}) {
    if (onPath(program).empty()) missing += std::string(missing.empty() ? "" : ", ") + program;
  }
  return missing.empty() ? "" : "not installed: " + missing;
}

// The pointers lead into the strings of `texts`, which must outlive them and stay unchanged until
// the exec. Built before fork, since allocating memory in the child is not async-signal-safe. The
// closing null is the end mark execve() needs.
std::vector<char*> pointersTo(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (auto& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

struct Credentials {
  uid_t uid;
  gid_t gid;
};

// Between fork and exec, so only async-signal-safe calls: the test program has
// threads. The child leaves the test's blocked signals and open files behind, becomes
// the client user, and dies with the test program.
[[noreturn]] void execAs(const Credentials& who, const std::string& program,
                         std::vector<char*>& argv, std::vector<char*>& envp, int out) {
  // The signal mask survives exec: with SIGTERM still blocked, stopServer() would have to resort
  // to SIGKILL.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  const int in = open("/dev/null", O_RDONLY);
  if (in >= 0) dup2(in, STDIN_FILENO);
  if (out >= 0) {
    dup2(out, STDOUT_FILENO);
    dup2(out, STDERR_FILENO);
  }
  // This closes `out` as well, which by now lives on as stdout and stderr.
  for (int fd = STDERR_FILENO + 1; fd < 1024; ++fd) close(fd);
  // Groups first, user last: once setuid() has given up root, the other two calls would be
  // refused. A failure exits with 126 rather than running the program as root.
  if (geteuid() != who.uid) {
    if (setgroups(0, nullptr) != 0 || setgid(who.gid) != 0 || setuid(who.uid) != 0) _exit(126);
  }
  // After the change of user, which clears it.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  execve(program.c_str(), argv.data(), envp.data());
  _exit(127);
}

// Waits up to the bound, then kills; the exit code, -1 when it did not exit by itself.
int reap(pid_t pid, int boundSeconds) {
  // waitpid() gives 0 while the child still runs, so only its own pid ends the wait. A child ended
  // by a signal also yields -1.
  int status = 0;
  if (!waitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, boundSeconds)) {
    ::kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::optional<SwayServer::Output> parseOutputLine(const std::string& line) {
  // "Output HEADLESS-1 'headless headless ' (focused)", "... (disabled)" when off.
  if (!line.starts_with("Output ") || line.find("(disabled)") != std::string::npos) {
    return std::nullopt;
  }
  SwayServer::Output output;
  // The name starts after the 7 characters of "Output ". In the line above, the next space is at
  // 17, so 17 - 7 = 10 characters give HEADLESS-1.
  output.name = line.substr(7, line.find(' ', 7) - 7);
  return output;
}

// swaymsg's plain listing of the outputs: a line for each, then indented fields.
std::vector<SwayServer::Output> parseOutputs(const std::string& listing) {
  std::vector<SwayServer::Output> outputs;
  bool inEnabled = false;
  for (const std::string& line : lines(listing)) {
    if (line.starts_with("Output ")) {
      const auto output = parseOutputLine(line);
      // Set anew at each heading, so that the fields under a disabled output are skipped instead
      // of overwriting those of the enabled output before it.
      inEnabled = output.has_value();
      if (output) outputs.push_back(*output);
      continue;
    }
    if (!inEnabled) continue;
    SwayServer::Output& o = outputs.back();
    // Both patterns are tried on each line; one whose fixed text does not match stores nothing.
    // "Current mode: 1280x720 @ 60 Hz" sets 1280 and 720.
    std::sscanf(line.c_str(), "  Current mode: %dx%d", &o.width, &o.height);
    std::sscanf(line.c_str(), "  Position: %d,%d", &o.x, &o.y);
  }
  return outputs;
}

}  // namespace

SwayServer::SwayServer(const std::vector<std::pair<int, int>>& outputSizes, Log log) : log_(log) {
  missing_ = missingPrograms();
  if (!missing_.empty()) {
    error_ = missing_;
    return;
  }
  const bool root = geteuid() == 0;
  clientUid_ = getuid();
  clientGid_ = getgid();
  if (root) {
    // The entry belongs to the C library and a later lookup may overwrite it, so both ids are
    // copied at once. 65534 stands in when there is no such user.
    const passwd* nobody = getpwnam("nobody");
    clientUid_ = nobody != nullptr ? nobody->pw_uid : 65534;
    clientGid_ = nobody != nullptr ? nobody->pw_gid : 65534;
  }
  std::string folder = (fs::temp_directory_path() / "dormivue-sway-XXXXXX").string();
  // mkdtemp() replaces the X's in the string itself. folder_ is set only after it succeeded, so
  // the destructor removes nothing that was not made here.
  if (mkdtemp(folder.data()) == nullptr) {
    error_ = "no folder for sway";
    return;
  }
  folder_ = folder;
  runtimeDir_ = folder_ + "/runtime";
  clientFolder_ = folder_ + "/clients";
  // The client user reaches the named folders inside, and lists nothing.
  const bool made = chmod(folder_.c_str(), root ? 0711 : 0700) == 0 &&
                    mkdir(runtimeDir_.c_str(), 0700) == 0 &&
                    mkdir(clientFolder_.c_str(), 0700) == 0 &&
                    chown(runtimeDir_.c_str(), clientUid_, clientGid_) == 0 &&
                    chown(clientFolder_.c_str(), clientUid_, clientGid_) == 0;
  if (!made) {
    error_ = "cannot make sway's folders in " + folder_;
    return;
  }
  if (!start()) return;
  // Sway starts with no outputs of its own, so those listed here are the only ones, made in the
  // order given.
  for (const auto& [width, height] : outputSizes) {
    const std::string made = createOutput(width, height);
    if (made.empty() || !waitForBackground(made)) {
      error_ = "sway made no " + std::to_string(width) + "x" + std::to_string(height) + " output";
      return;
    }
  }
}

SwayServer::~SwayServer() {
  // Sway must be gone before its folder is removed, as it could still write there.
  stop();
  if (!folder_.empty()) {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
}

bool SwayServer::start() {
  char colour[8];
  // '#', six hex digits and the closing zero fill the 8 bytes. waitForBackground() later looks for
  // this same colour on the screen.
  std::snprintf(colour, sizeof colour, "#%06x", background);
  const std::string config = folder_ + "/config";
  std::ofstream(config) << "xwayland disable\n"
                        << "output * bg " << colour << " solid_color\n";
  // Sway may run as another user, who must be able to read this whatever the umask took away.
  chmod(config.c_str(), 0644);
  const char* path = std::getenv("PATH");
  // Built from nothing rather than from the test's environment, so that no display variable of a
  // surrounding session leads sway to it.
  std::vector<std::string> env{"PATH=" + std::string(path != nullptr ? path : "/usr/bin:/bin"),
                               "HOME=" + clientFolder_,
                               "XDG_RUNTIME_DIR=" + runtimeDir_,
                               "WLR_BACKENDS=headless",
                               "WLR_RENDERER=pixman",
                               "WLR_LIBINPUT_NO_DEVICES=1",
                               "WLR_HEADLESS_OUTPUTS=0"};
  std::vector<std::string> args{"sway", "-c", config};
  if (log_ == Log::debug) args.push_back("-d");
  auto argv = pointersTo(args);
  auto envp = pointersTo(env);
  const std::string program = onPath("sway");
  // Opened before the fork by the test's own user: sway writes through the inherited descriptor
  // and needs no right to open the file itself.
  const int log = open((folder_ + "/sway.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_ = fork();
  if (pid_ == 0) execAs({clientUid_, clientGid_}, program, argv, envp, log);
  if (log >= 0) close(log);
  if (pid_ < 0) {
    error_ = "cannot start sway";
    return false;
  }
  if (!waitForSockets()) {
    // The log is read into the message here, because the destructor deletes it with the folder.
    error_ = "sway did not start (its log: " + readFile(folder_ + "/sway.log") + ")";
    stop();
    return false;
  }
  return true;
}

// Sway picks both socket names itself, so they are found by prefix. Checking for a socket passes
// over the lock file that lies beside the Wayland one.
bool SwayServer::waitForSockets() {
  const auto found = [this] {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(runtimeDir_, error)) {
      const std::string name = entry.path().filename().string();
      if (!entry.is_socket(error)) continue;
      if (name.starts_with("sway-ipc.")) swaySocket_ = entry.path().string();
      if (name.starts_with("wayland-")) waylandDisplay_ = name;
    }
    return !swaySocket_.empty() && !waylandDisplay_.empty();
  };
  // The wait also ends when sway dies, to save the rest of the bound; the second found() tells the
  // two endings apart.
  return waitUntil([&] { return found() || !processAlive(pid_); }, startBoundSeconds) && found();
}

// The empty DISPLAY is there to displace the test's own value, since runClientTo() drops each
// inherited variable named here.
std::map<std::string, std::string> SwayServer::clientEnvironment() const {
  return {{"WAYLAND_DISPLAY", waylandDisplay_},
          {"XDG_RUNTIME_DIR", runtimeDir_},
          {"SWAYSOCK", swaySocket_},
          {"DISPLAY", ""}};
}

// Gives the client's exit code, or -1 for empty arguments, a program not on PATH, a failed fork,
// or a client that was killed. From execAs(), 126 means the user could not be changed and 127 that
// the exec failed.
int SwayServer::runClientTo(const std::vector<std::string>& argv, const std::string& outFile,
                            int boundSeconds) const {
  if (argv.empty()) return -1;
  // A program of the build tree, as another user, runs from the copy that user can reach.
  std::vector<std::string> args = argv;
  if (clientUid_ != geteuid()) {
    for (std::string& arg : args) arg = inUnprivilegedCopy(arg);
  }
  const std::string program = args[0].find('/') == std::string::npos ? onPath(args[0]) : args[0];
  if (program.empty()) return -1;
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string key = entry.substr(0, entry.find('='));
    // Inherited entries that are set again below are left out, so that no variable appears twice
    // with two values.
    if (key != "HOME" && clientEnvironment().count(key) == 0) env.push_back(entry);
  }
  for (const auto& [key, value] : clientEnvironment()) env.push_back(key + "=" + value);
  env.push_back("HOME=" + clientFolder_);
  auto argvPointers = pointersTo(args);
  auto envPointers = pointersTo(env);
  const std::string log = outFile.empty() ? folder_ + "/clients.log" : outFile;
  // Appending lets clients.log gather the output of successive clients; a caller who wants one
  // run's output alone must remove its file first.
  const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  const pid_t pid = fork();
  if (pid == 0) execAs({clientUid_, clientGid_}, program, argvPointers, envPointers, out);
  if (out >= 0) close(out);
  return pid < 0 ? -1 : reap(pid, boundSeconds);
}

int SwayServer::runClient(const std::vector<std::string>& argv, int boundSeconds) const {
  return runClientTo(argv, "", boundSeconds);
}

// One fixed file serves each call, so calls must not overlap. It is removed first because
// runClientTo() appends, and an old answer would otherwise precede the new one.
std::string SwayServer::swaymsgOutput(const std::vector<std::string>& args) const {
  const std::string file = folder_ + "/swaymsg.out";
  std::error_code ignored;
  fs::remove(file, ignored);
  std::vector<std::string> argv{"swaymsg"};
  argv.insert(argv.end(), args.begin(), args.end());
  if (runClientTo(argv, file, startBoundSeconds) != 0) return "";
  return readFile(file);
}

bool SwayServer::command(const std::string& line) {
  if (pid_ <= 0) return false;
  // With its output going to a file, swaymsg prints raw JSON, in which this text marks a command
  // that sway carried out.
  return swaymsgOutput({line}).find("\"success\": true") != std::string::npos;
}

std::vector<SwayServer::Output> SwayServer::outputs() const {
  if (pid_ <= 0) return {};
  // -p asks for the plain listing that parseOutputs() reads; without it a file would receive JSON.
  return parseOutputs(swaymsgOutput({"-p", "-t", "get_outputs"}));
}

// A disabled output is not found either, as the parser leaves it out.
std::optional<SwayServer::Output> SwayServer::output(const std::string& name) const {
  for (const Output& o : outputs()) {
    if (o.name == name) return o;
  }
  return std::nullopt;
}

// The new output's name is found by comparing listings: with HEADLESS-1 before and HEADLESS-1 and
// HEADLESS-2 after, it is HEADLESS-2. Empty on failure at any step.
std::string SwayServer::createOutput(int width, int height) {
  std::vector<std::string> before;
  for (const Output& o : outputs()) before.push_back(o.name);
  if (!command("create_output")) return "";
  std::string made;
  waitUntil(
      [&] {
        for (const Output& o : outputs()) {
          if (std::find(before.begin(), before.end(), o.name) == before.end()) made = o.name;
        }
        return !made.empty();
      },
      startBoundSeconds);
  if (made.empty() || !setMode(made, width, height)) return "";
  // Shown at that size, by the compositor or by a client already.
  const bool shown = waitUntil(
      [&] {
        const auto shot = screenshot(made);
        return shot && shot->width == width && shot->height == height;
      },
      startBoundSeconds);
  return shown ? made : "";
}

bool SwayServer::setMode(const std::string& name, int width, int height) {
  const std::string mode = std::to_string(width) + "x" + std::to_string(height);
  if (!command("output " + name + " mode " + mode)) return false;
  // Sway's acceptance of the command is not enough: callers rely on the listing showing the new
  // size.
  return waitUntil(
      [&] {
        const auto o = output(name);
        return o && o->width == width && o->height == height;
      },
      startBoundSeconds);
}

// swaybg paints a new output a little after sway has made it.
bool SwayServer::waitForBackground(const std::string& name) {
  // Only the middle pixel is compared, so this holds only while no client covers the centre of the
  // output.
  return waitUntil(
      [&] {
        const auto shot = screenshot(name);
        return shot && shot->width > 0 && shot->at(shot->width / 2, shot->height / 2) == background;
      },
      startBoundSeconds);
}

std::optional<Screenshot> SwayServer::screenshot(const std::string& name) const {
  if (pid_ <= 0) return std::nullopt;
  // grim runs as the client user and can write in this folder, which belongs to that user.
  // Removing the file beforehand keeps an earlier picture from passing for a new one.
  const std::string file = clientFolder_ + "/shot.ppm";
  std::error_code ignored;
  fs::remove(file, ignored);
  if (runClient({"grim", "-t", "ppm", "-o", name, file}) != 0) return std::nullopt;
  auto shot = readPpm(file);
  fs::remove(file, ignored);
  return shot;
}

// Still readable after stop() or kill(), until the destructor removes the folder.
std::string SwayServer::log() const {
  return readFile(folder_ + "/sway.log");
}

// Unlike stop(), this leaves sway no chance to clean up. The global call needs its ::, since this
// method hides the name. With pid_ at -1, a later stop() does nothing.
void SwayServer::kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

void SwayServer::stop() {
  // stopServer() takes pid_ by reference and sets it to -1, so a second stop() has no effect.
  if (pid_ > 0) stopServer(pid_, "sway " + folder_);
}

std::optional<Screenshot> readPpm(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int width = 0, height = 0, maximum = 0;
  in >> magic >> width >> height >> maximum;
  // Only binary PPM with one byte per sample is taken. A comment in the header makes the number
  // reads fail and is refused as well.
  if (!in || magic != "P6" || width <= 0 || height <= 0 || maximum != 255) return std::nullopt;
  in.get();  // the one whitespace before the samples
  std::vector<unsigned char> samples(static_cast<size_t>(width) * height * 3);
  // A file shorter than its header promises is refused, not filled up with black.
  if (!in.read(reinterpret_cast<char*>(samples.data()),
               static_cast<std::streamsize>(samples.size())))
    return std::nullopt;
  Screenshot shot;
  shot.width = width;
  shot.height = height;
  shot.rgb.resize(static_cast<size_t>(width) * height);
  for (size_t i = 0; i < shot.rgb.size(); ++i) {
    // Packs three bytes as 0xRRGGBB: samples 0x12, 0x34, 0x56 become 0x123456, the form in which
    // `background` is compared.
    shot.rgb[i] =
        uint32_t{samples[3 * i]} << 16 | uint32_t{samples[3 * i + 1]} << 8 | samples[3 * i + 2];
  }
  return shot;
}

}  // namespace dvtest
