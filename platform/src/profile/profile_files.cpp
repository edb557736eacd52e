/*
 * Examines the profile's path and its -wal and -shm companions through file system calls. One part
 * sorts out, before SQLite opens the path, what could block or is no database; the rest mends the
 * companions' permissions and puts into words why a profile is read-only or did not open. Nothing
 * is remembered between calls, so an answer holds only for the moment it was taken. The explaining
 * functions return the first obstacle they find, or an empty string when they find none.
 */
#include "profile/profile_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace dv::profile {
namespace {

constexpr const char* sideSuffixes[] = {"-wal", "-shm"};

// "p.db" gives ".", "/p.db" gives "/" and "/a/p.db" gives "/a".
std::string folderOf(const std::string& file) {
  const size_t slash = file.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : file.substr(0, slash);
}

// On failure errno is left as access set it, and fileWritable depends on that.
bool writable(const std::string& path) {
  return access(path.c_str(), W_OK) == 0;
}

const char* kindOf(mode_t mode) {
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  return "a device";
}

// Folders and the like are left to SQLite, which refuses them without waiting.
bool blocksOrIsNoFile(mode_t mode) {
  return S_ISFIFO(mode) || S_ISCHR(mode) || S_ISBLK(mode) || S_ISSOCK(mode);
}

// A missing companion is no obstacle. `reason` is set only when the result is true.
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
  // One read may deliver fewer bytes than asked for, so it repeats until all 16 are there, or the
  // file ends or fails. A 10-byte file is thus refused, an empty one accepted.
  while (got < sizeof start) {
    const ssize_t n = read(fd, start + got, sizeof start - got);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  return got == 0 || (got == sizeof start && std::memcmp(start, header, sizeof header) == 0);
}

}  // namespace

// `reason` is filled in only for notAFile; notDatabase leaves it untouched.
ProfileFileKind examineProfileFile(const std::string& file, std::string& reason) {
  // Without O_NONBLOCK the open of a FIFO waits for a writer; a device may have
  // effects of its own on open, so it is looked at first.
  struct stat info;
  if (stat(file.c_str(), &info) == 0 && blocksOrIsNoFile(info.st_mode)) {
    reason = "it is " + std::string(kindOf(info.st_mode)) + ", not a file";
    return ProfileFileKind::notAFile;
  }
  if (besideIsNoFile(file, "-wal", reason) || besideIsNoFile(file, "-shm", reason)) {
    return ProfileFileKind::notAFile;
  }
  const int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return ProfileFileKind::usable;
  // Checked again on the descriptor: the name may have changed since.
  const bool regular = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  // Only a regular file is read. Anything else counts as a database here, so that a folder comes
  // out as usable below.
  const bool database = !regular || beginsAsDatabase(fd);
  close(fd);
  if (regular || S_ISDIR(info.st_mode)) {
    return database ? ProfileFileKind::usable : ProfileFileKind::notDatabase;
  }
  reason = "it is " + std::string(kindOf(info.st_mode)) + ", not a file";
  return ProfileFileKind::notAFile;
}

bool fileWritable(const std::string& file) {
  // A missing file counts as writable, since it may yet be created; whether its folder allows that
  // is a separate check. errno must be read straight after the access call.
  return writable(file) || errno == ENOENT;
}

// Judged by size alone: a missing or zero-length log holds nothing.
bool logHoldsFrames(const std::string& file) {
  struct stat info {};
  return stat((file + "-wal").c_str(), &info) == 0 && info.st_size > 0;
}

void healSideFiles(const std::string& file) {
  struct stat own {};
  if (stat(file.c_str(), &own) != 0 || !writable(file)) return;
  for (const char* suffix : sideSuffixes) {
    const std::string side = file + suffix;
    struct stat info {};
    // lstat does not follow symbolic links, so a link is skipped and chmod never reaches its
    // target through this loop.
    if (lstat(side.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    // Only the owner may normally change a file's mode, and one that is already writable needs no
    // change.
    if (info.st_uid != geteuid() || writable(side)) continue;
    // The mask keeps just the permission bits: a profile of mode 0100644 gives 0644. A chmod that
    // fails is passed over, and whyReadOnly can still name the file.
    chmod(side.c_str(), own.st_mode & 0777);
  }
}

std::string whyReadOnly(const std::string& file) {
  if (!fileWritable(file)) return "the file cannot be written";
  // SQLite creates its companion files in this folder, so a writable profile alone is not enough.
  if (!writable(folderOf(file))) return "its folder cannot be written";
  for (const char* suffix : sideSuffixes) {
    const std::string side = file + suffix;
    struct stat info {};
    if (stat(side.c_str(), &info) != 0 || writable(side)) continue;
    if (info.st_uid != geteuid()) return side + " belongs to another user";
    return side + " cannot be written";
  }
  return "";
}

std::string whyNotOpened(const std::string& file) {
  struct stat info {};
  if (stat(file.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return "it is a folder";
  const std::string folder = folderOf(file);
  // The folder is checked before the file, so a missing folder is named as such and not as a
  // missing profile.
  if (stat(folder.c_str(), &info) != 0) {
    if (errno == ENOENT) return "its folder " + folder + " does not exist";
    return folder + ": " + std::strerror(errno);
  }
  if (!S_ISDIR(info.st_mode)) return folder + " is not a folder";
  // A missing profile matters only when the folder would not let it be created.
  if (access(file.c_str(), F_OK) != 0 && !writable(folder)) {
    return "there is none, and its folder cannot be written";
  }
  return "";
}

}  // namespace dv::profile
