// The user profile's database: one connection, opened on first use and shared by all
// threads of the process under one lock. Other processes may use the same file.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "dormivue/host/profile.h"
#include "dormivue/inspect.h"
#include "profile/sqlite_handles.h"

namespace dv::profile {

enum class QueryResult { found, missing, tooSmall, failed };

// What went wrong: `reason` says it in a line of its own, `line` adds what follows
// from it, as the message sink is told.
struct Failure {
  ProfileFailure kind = ProfileFailure::none;
  std::string reason;
  std::string line;
};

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
  Failure write(const char* app, const char* key, const void* data, uint32_t size);
  // Keeps the outcome of a write of the entry, for lastWrite.
  void noteWrite(const char* app, const char* key, const void* data, uint32_t size,
                 const Failure& outcome);
  uint64_t writeCount();
  ProfileWrite lastWrite(const std::string& app, const std::string& key);
  bool list(const std::string& app, std::vector<ProfileEntry>& out, std::string& error);
  // True while the last read of that entry failed for another reason than its absence.
  bool readFailed(const std::string& app, const std::string& key);
  void closeNow();

 private:
  enum class State { closed, open, unusable };
  using Entry = std::pair<std::string, std::string>;

  ProfileStore() = default;
  QueryResult queryLocked(const char* app, const char* key, void* buffer, uint32_t& size);
  std::string pathLocked() const;
  bool ensureOpen();
  bool open(const std::string& file);
  enum class OnRefusal { readAlone, fail };
  bool checkReadable(const std::string& file, OnRefusal refused);
  bool openReadOnly(const std::string& file, const std::string& why);
  bool startReading(const std::string& file, const std::string& why);
  bool prepareStatements();
  bool prepareTable(const std::string& file);
  void useWriteAheadLog();
  void close();
  void closeAtExit();
  // A failed step of a statement: said, and the connection handled by its kind's rule.
  Failure stepFailed(int rc, const std::string& message);
  // Says it, and keeps it as the reason the profile could not be opened.
  bool openFailed(Failure failure);
  Failure failure(ProfileFailure kind, const std::string& file, const std::string& detail) const;
  void report(const std::string& text);

  std::mutex lock_;
  State state_ = State::closed;
  bool writeAheadLog_ = false;  // asked for on this connection
  std::string explicitPath_;
  std::string openPath_;
  std::string problem_;
  Failure lastFailure_;  // why the last open or step failed
  Failure readOnly_;     // why this connection only reads; kind none when it writes
  // Entries whose last read failed for another reason than their absence, and why.
  std::map<Entry, Failure> unread_;
  uint64_t writes_ = 0;
  std::map<Entry, ProfileWrite> lastWrites_;
  Connection db_;
  Statement query_;
  Statement write_;
  Statement listOne_;
  Statement listAll_;
};

}  // namespace dv::profile
