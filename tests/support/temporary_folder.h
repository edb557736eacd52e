// A folder of the test's own under the temporary folder (mkdtemp, 0700): two users, two
// build trees or two cases run at once never meet in it, and a name someone else left
// or planted in /tmp is never written through. Removed with what it holds.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace dvtest {

class TemporaryFolder {
 public:
  // path() is empty when no folder could be made.
  explicit TemporaryFolder(const char* prefix = "dormivue-test-") {
    std::string pattern =
        (std::filesystem::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TemporaryFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace dvtest
