/*
 * Turns a colour index into RGB by its position in a fixed table, and RGB into an index by
 * scanning that table for the least squared distance, so the table's order serves both as the
 * lookup key and as the choice between equally near entries.
 */
#include "raster/colour_table.h"

#include <array>

#include "dormivue/graphics.h"

namespace dv::raster {
namespace {

struct Entry {
  LONG index;
  uint32_t rgb;
};

// In index order: white and black come before their twins, so a search in this
// order answers CLR_WHITE and CLR_BLACK for them.
constexpr std::array<Entry, 18> table{{
    {CLR_WHITE, 0xFFFFFF},
    {CLR_BLACK, 0x000000},
    {CLR_BACKGROUND, 0xFFFFFF},
    {CLR_BLUE, 0x0000FF},
    {CLR_RED, 0xFF0000},
    {CLR_PINK, 0xFF00FF},
    {CLR_GREEN, 0x00FF00},
    {CLR_CYAN, 0x00FFFF},
    {CLR_YELLOW, 0xFFFF00},
    {CLR_NEUTRAL, 0x000000},
    {CLR_DARKGRAY, 0x808080},
    {CLR_DARKBLUE, 0x000080},
    {CLR_DARKRED, 0x800000},
    {CLR_DARKPINK, 0x800080},
    {CLR_DARKGREEN, 0x008000},
    {CLR_DARKCYAN, 0x008080},
    {CLR_BROWN, 0x808000},
    {CLR_PALEGRAY, 0xCCCCCC},
}};

int32_t channelDistance(uint32_t a, uint32_t b, int shift) {
  const int32_t d =
      static_cast<int32_t>((a >> shift) & 0xFF) - static_cast<int32_t>((b >> shift) & 0xFF);
  return d * d;
}

int32_t squaredDistance(uint32_t a, uint32_t b) {
  return channelDistance(a, b, 16) + channelDistance(a, b, 8) + channelDistance(a, b, 0);
}

}  // namespace

std::optional<uint32_t> colourOfIndex(LONG index) {
  if (index < CLR_WHITE || index > CLR_PALEGRAY) return std::nullopt;
  // Position 0 is CLR_WHITE, so an entry placed out of index order would shift the answers for
  // those after it.
  return table[static_cast<size_t>(index - CLR_WHITE)].rgb;
}

LONG indexOfColour(uint32_t rgb) {
  rgb &= 0xFFFFFF;
  const Entry* best = &table[0];
  int32_t bestDistance = squaredDistance(rgb, best->rgb);
  for (const Entry& e : table) {
    const int32_t d = squaredDistance(rgb, e.rgb);
    // Strictly less keeps the earlier entry on a tie: 0x400000 is 4096 away from both black and
    // 0x800000, and CLR_BLACK wins.
    if (d < bestDistance) {
      best = &e;
      bestDistance = d;
    }
  }
  return best->index;
}

}  // namespace dv::raster
