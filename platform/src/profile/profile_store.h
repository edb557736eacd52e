// The user profile's database: one connection, opened on first use and shared by all
// threads of the process under one lock. Other processes may use the same file.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "dormivue/inspect.h"
#include "profile/sqlite_handles.h"

namespace dv::profile {

enum class QueryResult { found, missing, tooSmall, failed };

class ProfileStore {
 public:
  static ProfileStore& instance();
  ~ProfileStore();

  // Empty: the default location, looked up again at the next open.
  void setPath(const std::string& path);
  std::string path();
  std::string problem();

  // On entry size is the buffer's size; on found it is the size delivered.
  QueryResult query(const char* app, const char* key, void* buffer, uint32_t& size);
  bool write(const char* app, const char* key, const void* data, uint32_t size);
  bool list(const std::string& app, std::vector<ProfileEntry>& out, std::string& error);

 private:
  enum class State { closed, open, unusable };

  ProfileStore() = default;
  bool ensureOpen();
  bool open(const std::string& file);
  bool checkReadable(const std::string& file);
  bool prepareTable(const std::string& file);
  void close();
  // Called with the result code of a failed step; damage makes the profile unusable.
  void stepFailed(int rc, const std::string& message, const char* what);
  void reportDamaged(const std::string& file, const std::string& reason);
  void report(const std::string& text);

  std::mutex lock_;
  State state_ = State::closed;
  std::string explicitPath_;
  std::string openPath_;
  std::string problem_;
  Connection db_;
  Statement query_;
  Statement write_;
  Statement listOne_;
  Statement listAll_;
};

}  // namespace dv::profile
