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
