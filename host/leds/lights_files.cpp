// Lock and state files. Whatever folder they lie in, they are opened without following
// links and without waiting (a FIFO would block the opener for ever), and must be
// regular files of the user's.
#include "lights_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace host::leds {
namespace {

// Finds the folder for a keyboard's lock and state files and does the file work on them.
// lightsFolder picks the folder, LightsFiles builds the paths, and openOwned is the gate through
// which the lock file, and a state file being read, are opened. Writing goes another way, through
// a new temporary file renamed over the old state. The state functions lock nothing themselves:
// callers hold the keyboard's LightsLock while they read, write or remove its state.
constexpr size_t stateFileLimit = 64 * 1024;
constexpr char filePrefix[] = "dormivue-leds-";
constexpr char stateSuffix[] = ".state";

std::string systemError(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

// A relative or empty value counts as unset.
const char* absoluteVariable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] == '/' ? value : nullptr;
}

std::optional<std::string> homeFolder() {
  if (const char* home = absoluteVariable("HOME")) return std::string(home);
  const passwd* user = getpwuid(getuid());
  if (user != nullptr && user->pw_dir != nullptr && user->pw_dir[0] == '/') return user->pw_dir;
  return std::nullopt;
}

// Every missing folder of the path, each 0700.
bool makeFolders(const std::string& path, std::string& error) {
  // The search starts after the root slash and makes one prefix a turn: for /home/u/.local that is
  // /home, /home/u and, once find gives npos, the whole path. EEXIST is the normal answer for the
  // upper folders.
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      error = systemError("cannot make the folder", part);
      return false;
    }
    if (slash == std::string::npos) return true;
  }
}

// Not a link, the user's, and written by nobody else.
bool ownFolder(const std::string& path, std::string& error) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) {
    error = systemError("cannot look at", path);
    return false;
  }
  // 022 are the write bits of group and others: mode 0755 passes, 0775 is refused. lstat reports a
  // link as a link, so S_ISDIR fails for it.
  if (!S_ISDIR(info.st_mode) || info.st_uid != getuid() || (info.st_mode & 022) != 0) {
    error = path + " is not a folder of this user's alone";
    return false;
  }
  return true;
}

// Asks about the open descriptor, not the path, so the answer holds for the very file that is then
// read or locked.
bool ownedRegularFile(int fd) {
  struct stat info {};
  return fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == getuid();
}

// Gives a descriptor, or -1. A missing file leaves error untouched, so a caller that passes it in
// empty can tell "not there" from a refusal.
int openOwned(const std::string& path, int flags, std::string& error) {
  const int fd = open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (errno != ENOENT) error = systemError("cannot open", path);
    return -1;
  }
  if (!ownedRegularFile(fd)) {
    error = path + " is not a regular file of this user's";
    close(fd);
    return -1;
  }
  return fd;
}

bool writeAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::optional<std::string> lightsFolder(std::string& error) {
  if (const char* runtime = absoluteVariable("XDG_RUNTIME_DIR")) return std::string(runtime);
  std::string base;
  if (const char* state = absoluteVariable("XDG_STATE_HOME")) {
    base = state;
  } else if (const auto home = homeFolder()) {
    base = *home + "/.local/state";
  } else {
    error = "no folder for the keyboard lights state (neither XDG_RUNTIME_DIR nor HOME is set)";
    return std::nullopt;
  }
  const std::string folder = base + "/dormivue";
  if (!makeFolders(folder, error) || !ownFolder(folder, error)) return std::nullopt;
  return folder;
}

std::string LightsFiles::lockPath() const {
  return folder + "/" + filePrefix + keyboard + ".lock";
}

std::string LightsFiles::statePath() const {
  return folder + "/" + filePrefix + keyboard + stateSuffix;
}

std::vector<std::string> keyboardsWithStateFiles(const std::string& folder) {
  std::vector<std::string> keyboards;
  DIR* listing = opendir(folder.c_str());
  if (listing == nullptr) return keyboards;
  const std::string prefix = filePrefix, suffix = stateSuffix;
  while (const dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    // dormivue-leds-x11-0.state has 25 characters; without the 14 of the prefix and the 6 of the
    // suffix, x11-0 is left. Temporary files of writeStateFile end in random characters after
    // .state and do not match.
    if (name.size() > prefix.size() + suffix.size() && name.starts_with(prefix) &&
        name.ends_with(suffix)) {
      keyboards.push_back(name.substr(prefix.size(), name.size() - prefix.size() - suffix.size()));
    }
  }
  closedir(listing);
  return keyboards;
}

// Closing lets go of the flock. The lock file stays: if it were removed, another process could
// lock a new file of that name while the old one is still held.
LightsLock::~LightsLock() {
  if (fd_ >= 0) close(fd_);
}

LightsLock::Result LightsLock::take(std::string& error) {
  if (fd_ >= 0) return Result::taken;
  const std::string path = files_.lockPath();
  const int fd = openOwned(path, O_RDWR | O_CREAT, error);
  if (fd < 0) {
    // With O_CREAT, ENOENT means a missing folder, and openOwned leaves that one unreported.
    if (error.empty()) error = systemError("cannot create", path);
    return Result::failed;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const bool busy = errno == EWOULDBLOCK;
    if (!busy) error = systemError("cannot lock", path);
    close(fd);
    return busy ? Result::heldElsewhere : Result::failed;
  }
  fd_ = fd;
  return Result::taken;
}

// Tries at least once, even with a wait of 0. With 50 ms the tries come at about 0, 20, 40 and 60
// ms, so it may overrun by one pause.
LightsLock::Result LightsLock::takeWithin(std::chrono::milliseconds wait, std::string& error) {
  constexpr auto retryEvery = std::chrono::milliseconds(20);
  const auto giveUp = std::chrono::steady_clock::now() + wait;
  for (;;) {
    const Result result = take(error);
    if (result != Result::heldElsewhere || std::chrono::steady_clock::now() >= giveUp) {
      return result;
    }
    std::this_thread::sleep_for(retryEvery);
  }
}

bool writeStateFile(const LightsFiles& files, const std::string& text, std::string& error) {
  const std::string path = files.statePath();
  std::vector<char> aside(path.begin(), path.end());
  const char suffix[] = ".XXXXXX";
  // sizeof counts the closing NUL, which mkostemp needs. The temporary file lies in the same
  // folder, so the rename stays within one file system and replaces the old state in one step.
  aside.insert(aside.end(), suffix, suffix + sizeof suffix);
  const int fd = mkostemp(aside.data(), O_CLOEXEC);
  if (fd < 0) {
    error = systemError("cannot create", path);
    return false;
  }
  // The data must reach the disk before the rename, or a crash could leave the final name on an
  // empty or partial file.
  const bool written = writeAll(fd, text) && fsync(fd) == 0;
  close(fd);
  if (!written || rename(aside.data(), path.c_str()) != 0) {
    error = systemError("cannot write", path);
    unlink(aside.data());
    return false;
  }
  return true;
}

bool readStateFile(const LightsFiles& files, std::string& text, std::string& error) {
  const std::string path = files.statePath();
  error.clear();
  const int fd = openOwned(path, O_RDONLY, error);
  if (fd < 0) return false;
  text.clear();
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = systemError("cannot read", path);
      close(fd);
      return false;
    }
    if (n == 0) break;
    text.append(buffer, static_cast<size_t>(n));
    // Checked after each block, so text never grows past the limit by more than one buffer.
    if (text.size() > stateFileLimit) {
      error = path + " is too large to be a lights state";
      close(fd);
      return false;
    }
  }
  close(fd);
  return true;
}

void removeStateFile(const LightsFiles& files) {
  unlink(files.statePath().c_str());
}

}  // namespace host::leds
