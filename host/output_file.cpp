/*
 * Writes a file so that readers see either the old content or the finished new one. create()
 * follows a symbolic link, then opens either a temporary file beside the target or, for a
 * character device or FIFO, the target itself. The bytes go through that descriptor or
 * writePath(), and commit() or commitIncomplete() closes it and gives the file its name. Without
 * one of them, abandon(), which the destructor also calls, removes the temporary file.
 */
#include "output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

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
  // An object may be reused: whatever an earlier create() left uncommitted is dropped first.
  abandon();
  path_ = path;
  target_ = path;
  struct stat info;
  // The link is resolved because rename() would otherwise replace the link itself and leave the
  // file it points to unchanged.
  if (lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
    std::error_code failure;
    target_ = fs::canonical(path, failure).string();
    if (failure || stat(target_.c_str(), &info) != 0) {
      error = "cannot write " + path + ": it is a symbolic link to nothing";
      return false;
    }
  }
  const bool exists = lstat(target_.c_str(), &info) == 0;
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
  // The temporary file shares the target's folder, since rename() and link() cannot cross file
  // systems.
  std::string pattern = target_ + ".tmp-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    error = systemError("cannot write", path);
    return false;
  }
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
  // The close comes first: if it fails, the rename is skipped and the old file stays as it was.
  if (!closeDescriptor(error) || rename(temporaryPath_.c_str(), target_.c_str()) != 0) {
    if (error.empty()) error = systemError("cannot write", path_);
    abandon();
    return false;
  }
  // With the name cleared, the abandon() in the destructor has nothing left to unlink.
  temporaryPath_.clear();
  return true;
}

bool OutputFile::commitIncomplete(std::string& where, std::string& error) {
  // A device or FIFO has no other name to take, so it is simply closed by commit(), which also
  // reports the case where nothing was created.
  if (inPlace_ || temporaryPath_.empty()) {
    where = path_;
    return commit(error);
  }
  if (!closeDescriptor(error)) {
    abandon();
    return false;
  }
  // link() never replaces what is there, so a name taken meanwhile is skipped.
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Attempt 0 tries the target's own name, and attempts 1 to 99 try the names beside it.
    const std::string name = attempt == 0 ? target_ : incompleteName(target_, attempt);
    if (link(temporaryPath_.c_str(), name.c_str()) == 0) {
      unlink(temporaryPath_.c_str());
      temporaryPath_.clear();
      where = attempt == 0 ? path_ : name;
      return true;
    }
    // Only a taken name is worth another attempt; other errors end the search.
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
