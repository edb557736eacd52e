// A --desktop picture for the Wayland tests: four quadrants of colours that no
// compositor's backdrop or shell shows, each in a checkerboard of single pels. A picture
// that a compositor scaled up loses the checkerboard, one that was cut loses quadrants.
#pragma once

#include <fcntl.h>

#include <string>

#include "dormivue/host/picture.h"
#include "recorder/png_writer.h"

namespace dvtest {

inline dv::Picture checkedQuadrants(int width, int height) {
  const uint32_t colours[] = {0x8040C0, 0x20A060, 0xC08020, 0x4080E0};
  dv::Picture p{width, height, {}};
  p.rgb.resize(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t base = colours[(y * 2 / height) * 2 + x * 2 / width];
      p.rgb[static_cast<size_t>(y) * width + x] = (x + y) % 2 == 0 ? base : base ^ 0x303030;
    }
  }
  return p;
}

// Written as a PNG file; false with the reason in error.
inline bool writePicture(const std::string& path, const dv::Picture& picture, std::string& error) {
  return host::writePng(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644), picture,
                        error);
}

// Most pels of the shot are the picture's: lines drawn over it cover little.
inline bool showsMostly(const std::vector<uint32_t>& shot, const std::vector<uint32_t>& picture) {
  if (shot.size() != picture.size()) return false;
  size_t same = 0;
  for (size_t i = 0; i < picture.size(); ++i) same += shot[i] == picture[i];
  return same * 10 >= picture.size() * 9;
}

}  // namespace dvtest
