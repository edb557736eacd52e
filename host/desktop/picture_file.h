// Pictures for the desktop that lies under the saver window.
#pragma once

#include <string>

#include "dormivue/host_services.h"

namespace host {

// Reads a PNG file of any colour type into 0x00RRGGBB pels (alpha is dropped over black).
bool readPicture(const std::string& path, dv::Picture& out, std::string& error);

}  // namespace host
