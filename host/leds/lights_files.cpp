// Lock and state files. Both may lie in /tmp, which everybody can write: they are
// opened without following links and must belong to the user.
#include "lights_files.h"

#include <fcntl.h>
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

// readStateFile checks this after each chunk, so the text in memory exceeds it by at most one
// buffer.
constexpr size_t stateFileLimit = 64 * 1024;

// Only an absolute XDG_RUNTIME_DIR counts. Otherwise the file goes to /tmp, where the user id in
// its name keeps the files of different users apart.
std::string runtimeFile(const char* suffix) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/') {
    return std::string(runtime) + "/dormivue-leds" + suffix;
  }
  return "/tmp/dormivue-leds-" + std::to_string(getuid()) + suffix;
}

std::string systemError(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

// Asks about the open descriptor and not the path, so the answer holds for the very file that is
// used afterwards.
bool ownedRegularFile(int fd) {
  struct stat info {};
  return fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == getuid();
}

// When the file does not exist this returns -1 and leaves error alone, which lets readStateFile
// tell absence from failure. The mode matters only with O_CREAT.
int openOwned(const std::string& path, int flags, std::string& error) {
  const int fd = open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (errno != ENOENT) error = systemError("cannot open", path);
    return -1;
  }
  if (!ownedRegularFile(fd)) {
    error = path + " is not a file of this user";
    close(fd);
    return -1;
  }
  return fd;
}

bool writeAll(int fd, const std::string& text) {
  size_t done = 0;
  // write may take only part of the text, so done advances by what it took. A call interrupted by
  // a signal is simply repeated.
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::string lockFilePath() {
  return runtimeFile(".lock");
}
std::string stateFilePath() {
  return runtimeFile(".state");
}

LightsLock::~LightsLock() {
  if (fd_ >= 0) close(fd_);
}

LightsLock::Result LightsLock::take(std::string& error) {
  if (fd_ >= 0) return Result::taken;
  const std::string path = lockFilePath();
  const int fd = openOwned(path, O_RDWR | O_CREAT, error);
  if (fd < 0) {
    if (error.empty()) error = systemError("cannot create", path);
    return Result::failed;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Looked at before close, which may change errno.
    const bool busy = errno == EWOULDBLOCK;
    if (!busy) error = systemError("cannot lock", path);
    close(fd);
    return busy ? Result::heldElsewhere : Result::failed;
  }
  fd_ = fd;
  return Result::taken;
}

LightsLock::Result LightsLock::takeWithin(std::chrono::milliseconds wait, std::string& error) {
  constexpr auto retryEvery = std::chrono::milliseconds(20);
  const auto giveUp = std::chrono::steady_clock::now() + wait;
  for (;;) {
    const Result result = take(error);
    // Tested after an attempt, so a wait of zero still tries once. A wait of 50 ms tries at about
    // 0, 20, 40 and 60 ms; any result but heldElsewhere ends the loop at once.
    if (result != Result::heldElsewhere || std::chrono::steady_clock::now() >= giveUp) {
      return result;
    }
    std::this_thread::sleep_for(retryEvery);
  }
}

bool writeStateFile(const std::string& text, std::string& error) {
  const std::string path = stateFilePath();
  // mkostemp writes the chosen name over the X's, so it needs a writable array; sizeof suffix
  // brings the closing zero along. The file lies beside its target because rename cannot cross
  // file systems.
  std::vector<char> aside(path.begin(), path.end());
  const char suffix[] = ".XXXXXX";
  aside.insert(aside.end(), suffix, suffix + sizeof suffix);
  const int fd = mkostemp(aside.data(), O_CLOEXEC);
  if (fd < 0) {
    error = systemError("cannot create", path);
    return false;
  }
  // The text is flushed before the rename makes it visible, so the state file's name never leads
  // to a half-written text.
  const bool written = writeAll(fd, text) && fsync(fd) == 0;
  close(fd);
  if (!written || rename(aside.data(), path.c_str()) != 0) {
    error = systemError("cannot write", path);
    unlink(aside.data());
    return false;
  }
  return true;
}

bool readStateFile(std::string& text, std::string& error) {
  const std::string path = stateFilePath();
  // openOwned sets no error for a missing file, so an old message left here would turn absence
  // into failure.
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
    if (text.size() > stateFileLimit) {
      error = path + " is too large to be a lights state";
      close(fd);
      return false;
    }
  }
  close(fd);
  return true;
}

void removeStateFile() {
  unlink(stateFilePath().c_str());
}

}  // namespace host::leds
