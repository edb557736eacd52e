// One GIF image (its descriptor and compressed pels) encoded on its own, so that the
// images of a recording can be compressed on several threads and written in order.
// Each image starts a fresh compression, so the bytes are those the file would get.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "recorder/pel_box.h"

namespace host {

// Appends the image descriptor of `box` (no local colour table) and the compressed
// 8-bit pels to out. `pels` holds box.height() rows of `stride` bytes.
bool encodeGifImage(int32_t screenWidth, int32_t screenHeight, const PelBox& box,
                    const uint8_t* pels, int32_t stride, std::vector<uint8_t>& out,
                    std::string& error);

}  // namespace host
