// Where the user profile lives.
#pragma once

#include <string>

namespace dv::profile {

// USER_INI, else $XDG_CONFIG_HOME/dormivue/user-profile.db, else
// ~/.config/dormivue/user-profile.db; empty when there is no home to put it in.
std::string defaultProfilePath();

// Creates the folders of the default location that are missing, private to the user.
// A path given through USER_INI or setProfilePath is taken as it stands.
bool makeDefaultProfileFolder(const std::string& file, std::string& error);

}  // namespace dv::profile
