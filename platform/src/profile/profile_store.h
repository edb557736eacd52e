// The user profile's database: one connection, opened on first use and shared by all
// threads of the process under one lock. Other processes may use the same file.
#pragma once

#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "dormivue/host/profile.h"
#include "dormivue/inspect.h"
#include "profile/sqlite_handles.h"

namespace dv::profile {

enum class QueryResult { found, missing, tooSmall, failed };

// Ends every wait for another program's lock on the profile, now and from now on;
// safe from any thread (a stop signal's).
void cancelWaits();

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
  // True while the last read of that entry failed for another reason than its absence.
  bool readFailed(const std::string& app, const std::string& key);
  void closeNow();

 private:
  enum class State { closed, open, unusable };

  ProfileStore() = default;
  QueryResult queryLocked(const char* app, const char* key, void* buffer, uint32_t& size);
  std::string pathLocked() const;
  bool ensureOpen();
  bool open(const std::string& file);
  bool checkReadable(const std::string& file);
  bool openReadOnly(const std::string& file);
  bool prepareTable(const std::string& file);
  void useWriteAheadLog();
  void close();
  void closeAtExit();
  // Called with the result code of a failed step; damage makes the profile unusable.
  void stepFailed(int rc, const std::string& message, const char* what);
  void reportDamaged(const std::string& file, const std::string& reason);
  void report(const std::string& text);

  std::mutex lock_;
  State state_ = State::closed;
  bool writeAheadLog_ = false;  // asked for on this connection
  std::string explicitPath_;
  std::string openPath_;
  std::string problem_;
  // Entries whose last read failed for another reason than their absence.
  std::set<std::pair<std::string, std::string>> unread_;
  Connection db_;
  Statement query_;
  Statement write_;
  Statement listOne_;
  Statement listAll_;
};

}  // namespace dv::profile
