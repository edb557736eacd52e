// The GIF palette of a recording: the sixteen colours of the default colour table,
// which the modules draw with, then the desktop's colours quantized once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace host {

constexpr size_t paletteSize = 256;
// The last entry is no colour: in a frame it marks the pels that stay as they were.
constexpr uint8_t transparentIndex = 255;

// The sixteen distinct colours of the platform's default colour table, in index order.
const std::vector<uint32_t>& tableColours();

// 256 entries: the table colours first, then the `extra` colours that the table
// lacks, then as many colours as are left for `desktop` (0x00RRGGBB pels, at most
// 239), then black up to the transparent entry.
std::vector<uint32_t> buildPalette(const std::vector<uint32_t>& desktop,
                                   const std::vector<uint32_t>& extra = {});

// The nearest palette entry of a colour (the lowest index among equals, never the
// transparent one), remembered.
class ColourMapper {
 public:
  explicit ColourMapper(std::vector<uint32_t> palette);
  uint8_t indexOf(uint32_t rgb);
  const std::vector<uint32_t>& palette() const { return palette_; }

 private:
  std::vector<uint32_t> palette_;
  std::unordered_map<uint32_t, uint8_t> known_;
};

}  // namespace host
