// A file that appears under its name only when it is complete: written to a
// temporary file beside it (TARGET.tmp-PID-XXXXXX, locked while written), synced and
// renamed at the end, removed when abandoned; the next writer of the same name
// removes those whose writer was killed. Only a regular file (or a new name) is
// replaced that way: a symbolic link is followed, a character device or a FIFO with
// a reader is written in place, anything else is refused.
#pragma once

#include <sys/types.h>

#include <string>

namespace host {

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  bool create(const std::string& path, std::string& error);
  const std::string& path() const { return path_; }
  // Where the bytes go until commit: the temporary file, or the device itself.
  const std::string& writePath() const { return inPlace_ ? target_ : temporaryPath_; }
  // The open descriptor; a writer that takes it over (and closes it) calls release().
  int descriptor() const { return descriptor_; }
  void releaseDescriptor() { descriptor_ = -1; }
  bool commit(std::string& error);
  // For an incomplete file: it takes the name only where no file is yet, else a free
  // name beside it. `where` is the name it got.
  bool commitIncomplete(std::string& where, std::string& error);
  void abandon();

 private:
  bool closeDescriptor(std::string& error);

  std::string path_;    // as the user gave it
  std::string target_;  // the file to replace, symbolic links followed
  std::string temporaryPath_;
  bool inPlace_ = false;
  int descriptor_ = -1;
};

// The file creation mask, read once before any thread starts (umask cannot be read
// without setting it, and other threads may create files meanwhile).
void rememberFileMask();

// True when both names lead to one file (same device and inode), or, where the
// files do not exist yet, to one path once resolved.
bool namesSameFile(const std::string& a, const std::string& b);

}  // namespace host
