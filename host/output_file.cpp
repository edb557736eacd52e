#include "output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace host {
namespace {

std::string systemError(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

// mkstemp makes the file private; the finished file gets the usual permissions.
mode_t usualPermissions() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

bool OutputFile::create(const std::string& path, std::string& error) {
  abandon();
  struct stat info;
  if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    error = "cannot write " + path + ": it is a folder";
    return false;
  }
  std::string pattern = path + ".tmp-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0) {
    error = systemError("cannot write", path);
    return false;
  }
  fchmod(fd, usualPermissions());
  path_ = path;
  temporaryPath_ = name.data();
  descriptor_ = fd;
  return true;
}

bool OutputFile::commit(std::string& error) {
  if (temporaryPath_.empty()) {
    error = "nothing to write to " + path_;
    return false;
  }
  if (descriptor_ >= 0) {
    close(descriptor_);
    descriptor_ = -1;
  }
  if (rename(temporaryPath_.c_str(), path_.c_str()) != 0) {
    error = systemError("cannot write", path_);
    abandon();
    return false;
  }
  temporaryPath_.clear();
  return true;
}

void OutputFile::abandon() {
  if (descriptor_ >= 0) close(descriptor_);
  descriptor_ = -1;
  if (!temporaryPath_.empty()) unlink(temporaryPath_.c_str());
  temporaryPath_.clear();
}

OutputFile::~OutputFile() {
  abandon();
}

}  // namespace host
