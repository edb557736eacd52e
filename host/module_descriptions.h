// One line about each module of the project, for the places that list them to a user.
#pragma once

#include <string>

namespace host {

// By module file name ("bounce"); empty for a module that is not one of ours.
std::string moduleDescription(const std::string& name);

}  // namespace host
