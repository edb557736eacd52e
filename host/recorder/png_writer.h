// One picture as a PNG file (the last frame of a recording).
#pragma once

#include <string>

#include "dormivue/host/picture.h"

namespace host {

// Takes over `descriptor` and closes it.
bool writePng(int descriptor, const dv::Picture& picture, std::string& error);

}  // namespace host
