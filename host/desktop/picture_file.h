// Pictures for the desktop that lies under the saver window.
#pragma once

#include <cstdint>
#include <string>

#include "dormivue/host/picture.h"

namespace host {

// Larger pictures are refused from their header, before anything is allocated.
constexpr int64_t largestPicturePels = int64_t{1} << 26;
constexpr uint32_t largestPictureSide = 16384;

// Reads a PNG file of any colour type into 0x00RRGGBB pels (alpha is dropped over
// black). Only a regular file is read. A picture much larger than the screen of
// `screenWidth` x `screenHeight` is thinned as its rows are read, so that what is kept
// stays within a few times the screen's own size.
bool readPicture(const std::string& path, int32_t screenWidth, int32_t screenHeight,
                 dv::Picture& out, std::string& error);

}  // namespace host
