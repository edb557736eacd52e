// Reads a GIF back with giflib, for checks of what the recorder wrote.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hosttest {

struct GifImage {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  int delay = 0;  // centiseconds
  int disposal = 0;
  std::vector<uint8_t> pels;
};

struct GifContents {
  bool ok = false;
  std::string error;
  int width = 0;
  int height = 0;
  std::vector<uint32_t> palette;  // 0x00RRGGBB
  std::vector<GifImage> images;

  int totalDelay() const;
  // The picture after every image is drawn (palette indices, top row first).
  std::vector<uint8_t> lastPicture() const;
};

GifContents readGif(const std::string& path);

}  // namespace hosttest
