// The host's side of the user profile: which file, its waits, and its entries listed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dormivue/types.h"

namespace dv {

// The profile file in use: the one given to setProfilePath, else USER_INI, else
// $XDG_CONFIG_HOME/dormivue/user-profile.db, else ~/.config/dormivue/user-profile.db.
DV_API std::string profilePath();
// Closes the open database; the next call opens this file (empty: the default again).
DV_API void setProfilePath(const std::string& path);
// True while the last read of that entry failed for another reason than its absence
// (the file locked by another program, say); writes of it are refused meanwhile.
DV_API bool profileReadFailed(const std::string& app, const std::string& key);

// Why the profile could not be used, each kind with its own rule for the next call.
enum class ProfileFailure {
  none,
  cannotOpen,  // no database can be opened there (a folder, a missing folder): tried again
  damaged,     // not a database or a damaged one: left as it is, not used again by this process
  ioError,     // the disk failed or is full: tried again at the next call
  locked,      // another program held it past the wait: tried again at the next call
  readOnly,    // the file, its folder or its -wal/-shm cannot be written: read, never written
};
// One write of an entry, whatever wrote it (a module's dialog, its defaults, the host).
struct ProfileWrite {
  uint64_t number = 0;  // this process's count of writes once it was made; 0: none yet
  ProfileFailure failure = ProfileFailure::none;
  std::string reason;         // why it failed, one line; empty when it was stored
  std::vector<uint8_t> data;  // what it was given, stored or not
};
// The writes made so far by this process.
DV_API uint64_t profileWriteCount();
// The last write of that entry by this process.
DV_API ProfileWrite lastProfileWrite(const std::string& app, const std::string& key);
// Ends the waits for another program's lock on the profile, now and from then on.
// Safe from any thread, a signal watcher's too.
DV_API void cancelProfileWaits();
// Closes the profile's connection now (the next use opens it again), for a process
// that is about to end without running its exit handlers (by a signal).
DV_API void closeProfile();
struct ProfileEntry {
  std::string app;
  std::string key;
  std::vector<uint8_t> data;
};
// Every entry of app (of all applications when app is empty), ordered by application and
// key; false with the problem in error when the profile cannot be read.
DV_API bool listProfile(const std::string& app, std::vector<ProfileEntry>& out, std::string& error);

}  // namespace dv
