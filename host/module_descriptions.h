// One line about each module of this build (its description.txt), for the places that
// list them to a user.
#pragma once

#include <string>

namespace host {

// By module file name ("bounce"); empty for a module that is not one of this build.
std::string moduleDescription(const std::string& name);

}  // namespace host
