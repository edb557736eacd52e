// A file that appears under its name only when it is complete: written to a
// temporary file beside it, renamed at the end, removed when abandoned.
#pragma once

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
  const std::string& temporaryPath() const { return temporaryPath_; }
  // The open descriptor; a writer that takes it over (and closes it) calls release().
  int descriptor() const { return descriptor_; }
  void releaseDescriptor() { descriptor_ = -1; }
  bool commit(std::string& error);
  void abandon();

 private:
  std::string path_;
  std::string temporaryPath_;
  int descriptor_ = -1;
};

}  // namespace host
