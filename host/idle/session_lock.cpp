// Whatever folder the lock file lies in, it is opened without following links and must
// be a regular file of the user's.
#include "idle/session_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

namespace host::idle {
namespace {

// Reads errno, so take calls it before close, which could change it.
std::string systemError(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

// "4321\n" gives 4321, as parsing stops at the newline; an empty file or other text gives 0.
pid_t pidIn(int fd) {
  char text[32] = {};
  const ssize_t n = pread(fd, text, sizeof text - 1, 0);
  pid_t pid = 0;
  if (n > 0) std::from_chars(text, text + n, pid);
  return pid > 0 ? pid : 0;
}

// Emptied first, because "77\n" written over "12345\n" would leave "77\n45\n".
bool writePid(int fd) {
  const std::string text = std::to_string(getpid()) + "\n";
  return ftruncate(fd, 0) == 0 &&
         pwrite(fd, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size());
}

}  // namespace

std::string idleLockPath(const std::string& folder) {
  return folder + "/dormivue-idle.lock";
}

SessionLock::~SessionLock() {
  // Closing lets go of the lock; the file stays for the next holder.
  if (fd_ >= 0) close(fd_);
}

SessionLock::Result SessionLock::take(const std::string& path, pid_t& holder, std::string& error) {
  // A flock belongs to the open file, so without O_CLOEXEC a saver could inherit it and hold it
  // after the daemon's death.
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = systemError("cannot open", path);
    return Result::failed;
  }
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != getuid()) {
    error = path + " is not a file of this user";
    close(fd);
    return Result::failed;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Kept now, before pidIn and close can change errno.
    const bool busy = errno == EWOULDBLOCK;
    if (busy) holder = pidIn(fd);
    if (!busy) error = systemError("cannot lock", path);
    close(fd);
    return busy ? Result::heldElsewhere : Result::failed;
  }
  // Written only under the lock, so that a second process cannot overwrite the holder's id.
  if (!writePid(fd)) {
    error = systemError("cannot write", path);
    close(fd);
    return Result::failed;
  }
  fd_ = fd;
  return Result::taken;
}

}  // namespace host::idle
