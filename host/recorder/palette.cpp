/*
 * Builds the 256-entry palette of a GIF recording and maps colours onto it. The palette is filled
 * in a fixed order: the default table, then the extras, then quantized desktop colours in whatever
 * room is left. ColourMapper takes such a palette and answers a lookup from its cache, or by a
 * linear search whose result it then caches.
 */
#include "recorder/palette.h"

#include <algorithm>

#include "dormivue/graphics.h"
#include "dormivue/host/screen.h"
#include "recorder/quantizer.h"

namespace host {
namespace {

int32_t squaredDistance(uint32_t a, uint32_t b) {
  int32_t sum = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int32_t d =
        static_cast<int32_t>((a >> shift) & 0xFF) - static_cast<int32_t>((b >> shift) & 0xFF);
    sum += d * d;
  }
  return sum;
}

}  // namespace

// In index order, each value once: white and black first, then the table's other
// colours (the GIF's first entries, and so its bytes, depend on this order).
const std::vector<uint32_t>& tableColours() {
  static const std::vector<uint32_t> colours = [] {
    std::vector<uint32_t> distinct;
    for (LONG index = CLR_WHITE; index <= CLR_PALEGRAY; ++index) {
      const uint32_t rgb = dv::defaultColourOf(index).value();
      if (std::find(distinct.begin(), distinct.end(), rgb) == distinct.end())
        distinct.push_back(rgb);
    }
    return distinct;
  }();
  return colours;
}

std::vector<uint32_t> buildPalette(const std::vector<uint32_t>& desktop,
                                   const std::vector<uint32_t>& extra) {
  std::vector<uint32_t> palette = tableColours();
  for (const uint32_t colour : extra) {
    // Index 255 stays out of reach of real colours. The search also covers extras added earlier in
    // this loop, so a repeated one takes a single entry.
    if (palette.size() < transparentIndex &&
        std::find(palette.begin(), palette.end(), colour) == palette.end()) {
      palette.push_back(colour);
    }
  }
  // With 16 table colours and 4 new extras, 255 - 20 leaves 235 entries for the desktop.
  const std::vector<uint32_t> desktopColours =
      quantizeColours(desktop, transparentIndex - palette.size(), palette);
  palette.insert(palette.end(), desktopColours.begin(), desktopColours.end());
  palette.resize(paletteSize, 0x000000);
  return palette;
}

ColourMapper::ColourMapper(std::vector<uint32_t> palette) : palette_(std::move(palette)) {}

uint8_t ColourMapper::indexOf(uint32_t rgb) {
  // The top byte is dropped so that pels differing only there share one cache entry.
  rgb &= 0xFFFFFF;
  if (const auto it = known_.find(rgb); it != known_.end()) return it->second;
  size_t best = 0;
  int32_t bestDistance = squaredDistance(rgb, palette_[0]);
  const size_t colours = std::min<size_t>(palette_.size(), transparentIndex);
  // The strict comparison keeps the lowest index on a tie, and a distance of 0 ends the search.
  for (size_t i = 1; i < colours && bestDistance != 0; ++i) {
    const int32_t d = squaredDistance(rgb, palette_[i]);
    if (d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  const auto index = static_cast<uint8_t>(best);
  known_.emplace(rgb, index);
  return index;
}

}  // namespace host
