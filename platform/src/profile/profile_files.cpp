#include "profile/profile_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace dv::profile {
namespace {

constexpr const char* sideSuffixes[] = {"-wal", "-shm"};

std::string folderOf(const std::string& file) {
  const size_t slash = file.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : file.substr(0, slash);
}

bool writable(const std::string& path) {
  return access(path.c_str(), W_OK) == 0;
}

}  // namespace

bool startsAsDatabase(const std::string& file) {
  static constexpr char header[] = "SQLite format 3";  // with its terminating zero
  std::ifstream in(file, std::ios::binary);
  if (!in) return true;
  char start[sizeof header] = {};
  in.read(start, sizeof start);
  const auto got = in.gcount();
  return got == 0 || (got == sizeof start && std::memcmp(start, header, sizeof header) == 0);
}

bool fileWritable(const std::string& file) {
  return writable(file) || errno == ENOENT;
}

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
    if (lstat(side.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    if (info.st_uid != geteuid() || writable(side)) continue;
    chmod(side.c_str(), own.st_mode & 0777);
  }
}

std::string whyReadOnly(const std::string& file) {
  if (!fileWritable(file)) return "the file cannot be written";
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
  if (stat(folder.c_str(), &info) != 0) {
    if (errno == ENOENT) return "its folder " + folder + " does not exist";
    return folder + ": " + std::strerror(errno);
  }
  if (!S_ISDIR(info.st_mode)) return folder + " is not a folder";
  if (access(file.c_str(), F_OK) != 0 && !writable(folder)) {
    return "there is none, and its folder cannot be written";
  }
  return "";
}

}  // namespace dv::profile
