#include "profile/profile_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace dv::profile {
namespace {

const char* kindOf(mode_t mode) {
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  return "a device";
}

// Folders and the like are left to SQLite, which refuses them without waiting.
bool blocksOrIsNoFile(mode_t mode) {
  return S_ISFIFO(mode) || S_ISCHR(mode) || S_ISBLK(mode) || S_ISSOCK(mode);
}

bool besideIsNoFile(const std::string& file, const char* suffix, std::string& reason) {
  struct stat info;
  const std::string beside = file + suffix;
  if (stat(beside.c_str(), &info) != 0 || !blocksOrIsNoFile(info.st_mode)) return false;
  reason = beside + " beside it is " + kindOf(info.st_mode) + ", not a file";
  return true;
}

// SQLite takes a file shorter than a page for an empty database: anything but nothing
// at all must begin with its header.
bool beginsAsDatabase(int fd) {
  static constexpr char header[] = "SQLite format 3";  // with its terminating zero
  char start[sizeof header] = {};
  size_t got = 0;
  while (got < sizeof start) {
    const ssize_t n = read(fd, start + got, sizeof start - got);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  return got == 0 || (got == sizeof start && std::memcmp(start, header, sizeof header) == 0);
}

}  // namespace

ProfileFileKind examineProfileFile(const std::string& file, std::string& reason) {
  // Without O_NONBLOCK the open of a FIFO waits for a writer; a device may have
  // effects of its own on open, so it is looked at first.
  struct stat info;
  if (stat(file.c_str(), &info) == 0 && blocksOrIsNoFile(info.st_mode)) {
    reason = file + " is " + kindOf(info.st_mode) + ", not a file";
    return ProfileFileKind::notAFile;
  }
  if (besideIsNoFile(file, "-wal", reason) || besideIsNoFile(file, "-shm", reason)) {
    return ProfileFileKind::notAFile;
  }
  const int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return ProfileFileKind::usable;
  // Checked again on the descriptor: the name may have changed since.
  const bool regular = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  const bool database = !regular || beginsAsDatabase(fd);
  close(fd);
  if (regular || S_ISDIR(info.st_mode)) {
    return database ? ProfileFileKind::usable : ProfileFileKind::notDatabase;
  }
  reason = file + " is " + kindOf(info.st_mode) + ", not a file";
  return ProfileFileKind::notAFile;
}

}  // namespace dv::profile
