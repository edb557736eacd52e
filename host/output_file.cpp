#include "output_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <vector>

#include "test_faults.h"

namespace host {
namespace {

namespace fs = std::filesystem;

std::atomic<mode_t> fileMask{022};

std::string systemError(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

bool isInPlaceKind(mode_t mode) {
  return S_ISCHR(mode) || S_ISFIFO(mode);
}

// A FIFO without a reader is refused rather than waited for: opening it blocks
// until somebody reads, and nobody may ever come.
int openInPlace(const std::string& path, mode_t mode, std::string& error) {
  const int fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    // Opening a FIFO for writing with O_NONBLOCK fails with ENXIO when no reader has it open,
    // which allows a clearer message than the system's.
    error = S_ISFIFO(mode) && errno == ENXIO ? "cannot write " + path + ": no program reads it"
                                             : systemError("cannot write", path);
    return -1;
  }
  // Non-blocking mode was needed only for the open. Left on, a write to a slow reader would fail
  // with EAGAIN instead of waiting.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// A temporary file is named for its target and its writer, TARGET.tmp-PID-XXXXXX,
// and locked while it is written.
constexpr const char* temporaryInfix = ".tmp-";

// The writer of a temporary file is gone when the process its name gives no longer
// runs and nobody holds its lock (a process of another PID namespace still does).
bool writerGone(const std::string& path, const std::string& pidText) {
  pid_t pid = 0;
  const auto [end, failure] = std::from_chars(pidText.data(), pidText.data() + pidText.size(), pid);
  if (failure != std::errc() || end != pidText.data() + pidText.size() || pid <= 0) return false;
  if (kill(pid, 0) == 0 || errno == EPERM) return false;
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
  close(fd);
  return free;
}

// The temporary files for `target` that a writer killed on the way left behind (a
// SIGKILL cannot be cleaned up after): only regular files of ours, by their exact name.
void removeAbandoned(const std::string& target) {
  const fs::path folder = fs::path(target).parent_path();
  const std::string prefix = fs::path(target).filename().string() + temporaryInfix;
  std::error_code failure;
  for (const auto& entry :
       fs::directory_iterator(folder.empty() ? fs::path(".") : folder, failure)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with(prefix)) continue;
    const std::string rest = name.substr(prefix.size());
    const size_t dash = rest.find('-');
    if (dash == std::string::npos || rest.size() - dash - 1 != 6) continue;
    struct stat info;
    const std::string path = entry.path().string();
    if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid()) {
      continue;
    }
    if (writerGone(path, rest.substr(0, dash))) unlink(path.c_str());
  }
}

// A file renamed into place must be on the disk first, or a crash may leave the new
// name on an empty file; the folder then holds the rename itself.
bool syncFile(int descriptor, const std::string& path) {
  const int fd =
      descriptor >= 0 ? descriptor : open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  bool synced = fsync(fd) == 0;
  if (syncFailsIfTestAsks()) {
    synced = false;
    errno = EIO;
  }
  const int reason = errno;
  if (fd != descriptor) close(fd);
  errno = reason;
  return synced;
}

// Some file systems cannot sync a folder (EINVAL); that is not a failure of ours.
bool syncFolderOf(const std::string& path) {
  const fs::path folder = fs::path(path).parent_path();
  const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = fsync(fd) == 0 || errno == EINVAL;
  const int reason = errno;
  close(fd);
  errno = reason;
  return synced;
}

// For a target clip.avi, attempt 1 gives clip.incomplete.avi and attempt 2 gives
// clip.incomplete-2.avi, so the extension stays last.
std::string incompleteName(const fs::path& target, int attempt) {
  std::string name = target.stem().string() + ".incomplete";
  if (attempt > 1) name += "-" + std::to_string(attempt);
  return (target.parent_path() / (name + target.extension().string())).string();
}

}  // namespace

void rememberFileMask() {
  const mode_t mask = umask(0);
  umask(mask);
  fileMask = mask;
}

bool namesSameFile(const std::string& a, const std::string& b) {
  struct stat first, second;
  if (stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0) {
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
  }
  std::error_code ignored;
  return fs::weakly_canonical(fs::absolute(a, ignored), ignored) ==
         fs::weakly_canonical(fs::absolute(b, ignored), ignored);
}

bool OutputFile::create(const std::string& path, std::string& error) {
  abandon();
  path_ = path;
  target_ = path;
  struct stat info;
  if (lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
    std::error_code failure;
    target_ = fs::canonical(path, failure).string();
    // /dev/fd/N may lead to a pipe, which has no name: it is opened through the link.
    if (failure && stat(path.c_str(), &info) == 0) {
      target_ = path;
    } else if (failure || stat(target_.c_str(), &info) != 0) {
      error = "cannot write " + path + ": it is a symbolic link to nothing";
      return false;
    }
  }
  const bool exists = stat(target_.c_str(), &info) == 0;
  if (exists && S_ISDIR(info.st_mode)) {
    error = "cannot write " + path + ": it is a folder";
    return false;
  }
  if (exists && isInPlaceKind(info.st_mode)) {
    descriptor_ = openInPlace(target_, info.st_mode, error);
    inPlace_ = descriptor_ >= 0;
    return inPlace_;
  }
  if (exists && !S_ISREG(info.st_mode)) {
    error = "cannot write " + path + ": it is neither a regular file nor a device";
    return false;
  }
  removeAbandoned(target_);
  std::string pattern = target_ + temporaryInfix + std::to_string(getpid()) + "-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    error = systemError("cannot write", path);
    return false;
  }
  // Held until the descriptor closes; a file system without locks still has the pid.
  flock(fd, LOCK_EX | LOCK_NB);
  // mkstemp makes the file private: a new file gets the usual permissions, a
  // replaced one keeps its own.
  fchmod(fd, exists ? info.st_mode & 07777 : 0666 & ~fileMask.load());
  temporaryPath_ = name.data();
  descriptor_ = fd;
  return true;
}

bool OutputFile::closeDescriptor(std::string& error) {
  if (descriptor_ < 0) return true;
  const int fd = descriptor_;
  // Forgotten before the close, so that abandon() cannot close the same number again after a
  // failure, when another file may already have it.
  descriptor_ = -1;
  // A delayed write error may surface only here, so the result decides whether the file counts as
  // written.
  if (close(fd) == 0) return true;
  error = systemError("cannot write", path_);
  return false;
}

bool OutputFile::commit(std::string& error) {
  if (inPlace_) {
    return closeDescriptor(error);
  }
  if (temporaryPath_.empty()) {
    error = "nothing to write to " + path_;
    return false;
  }
  if (!syncFile(descriptor_, temporaryPath_) || !closeDescriptor(error) ||
      rename(temporaryPath_.c_str(), target_.c_str()) != 0) {
    if (error.empty()) error = systemError("cannot write", path_);
    abandon();
    return false;
  }
  temporaryPath_.clear();
  if (syncFolderOf(target_)) return true;
  error = systemError("cannot make sure that the folder holds", path_);
  return false;
}

bool OutputFile::commitIncomplete(std::string& where, std::string& error) {
  if (inPlace_ || temporaryPath_.empty()) {
    where = path_;
    return commit(error);
  }
  if (!syncFile(descriptor_, temporaryPath_) || !closeDescriptor(error)) {
    if (error.empty()) error = systemError("cannot write", path_);
    abandon();
    return false;
  }
  // link() never replaces what is there, so a name taken meanwhile is skipped.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = attempt == 0 ? target_ : incompleteName(target_, attempt);
    if (link(temporaryPath_.c_str(), name.c_str()) == 0) {
      unlink(temporaryPath_.c_str());
      temporaryPath_.clear();
      where = attempt == 0 ? path_ : name;
      if (syncFolderOf(name)) return true;
      error = systemError("cannot make sure that the folder holds", where);
      return false;
    }
    if (errno != EEXIST) break;
  }
  error = systemError("cannot keep the incomplete file beside", path_);
  abandon();
  return false;
}

void OutputFile::abandon() {
  if (descriptor_ >= 0) close(descriptor_);
  descriptor_ = -1;
  // This also runs when the descriptor was released to a writer: the temporary file still belongs
  // to this object.
  if (!temporaryPath_.empty()) unlink(temporaryPath_.c_str());
  temporaryPath_.clear();
  inPlace_ = false;
}

OutputFile::~OutputFile() {
  abandon();
}

}  // namespace host
