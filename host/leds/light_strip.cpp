// The strip is laid out in three equal cells; everything scales with the height.
#include "light_strip.h"

#include <algorithm>

namespace host::leds {
namespace {

constexpr int glyphWidth = 5;
constexpr int glyphHeight = 7;
using Glyph = const char* [glyphHeight];

// Seven rows of five characters, top row first. Only # is drawn; other characters leave the
// background as it is.
constexpr Glyph letterC = {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."};
constexpr Glyph letterS = {".####", "#....", "#....", ".###.", "....#", "....#", "####."};
constexpr Glyph letterN = {"#...#", "##..#", "##..#", "#.#.#", "#..##", "#..##", "#...#"};

struct Lamp {
  bool on;
  uint32_t colour;
  const Glyph* letter;
};

// The loop bounds are clipped to the picture, so a disc may reach over its edge. Pels exactly r
// away are inside: with r 2, the offset (2, 0) is painted and (2, 1) is not, as 5 > 4.
void fillDisc(dv::Picture& p, int32_t cx, int32_t cy, int32_t r, uint32_t colour) {
  for (int32_t y = std::max(0, cy - r); y <= std::min(p.height - 1, cy + r); ++y) {
    for (int32_t x = std::max(0, cx - r); x <= std::min(p.width - 1, cx + r); ++x) {
      const int32_t dx = x - cx, dy = y - cy;
      if (dx * dx + dy * dy <= r * r) p.rgb[static_cast<size_t>(y * p.width + x)] = colour;
    }
  }
}

// Each # becomes a square of scale by scale pels. Clipping is done for each pel, so left and top
// may be negative.
void drawGlyph(dv::Picture& p, const Glyph& glyph, int32_t left, int32_t top, int32_t scale) {
  for (int gy = 0; gy < glyphHeight; ++gy) {
    for (int gx = 0; gx < glyphWidth; ++gx) {
      if (glyph[gy][gx] != '#') continue;
      for (int32_t y = top + gy * scale; y < top + (gy + 1) * scale; ++y) {
        for (int32_t x = left + gx * scale; x < left + (gx + 1) * scale; ++x) {
          if (x >= 0 && x < p.width && y >= 0 && y < p.height) {
            p.rgb[static_cast<size_t>(y * p.width + x)] = stripLetter;
          }
        }
      }
    }
  }
}

}  // namespace

dv::Picture drawLightStrip(const dv::LightState& lights, int32_t width, int32_t height) {
  dv::Picture p;
  if (width < 24 || height < 16) return p;
  p.width = width;
  p.height = height;
  p.rgb.assign(static_cast<size_t>(width) * static_cast<size_t>(height), stripBackground);

  const Lamp lamps[3] = {{lights.caps, lampGreen, &letterC},
                         {lights.scroll, lampAmber, &letterS},
                         {lights.num, lampGreen, &letterN}};
  // At 96 x 32 the cells are 32 wide, scale is 1, the letters fill rows 23 to 29 and the lamps
  // have radius 9 around row 11. Up to two columns left over by the division stay background at
  // the right.
  const int32_t cell = width / 3;
  const int32_t scale = std::max(1, height / 32);
  const int32_t letterTop = height - (glyphHeight + 2) * scale;
  // The lower bound matters for small pictures: 24 x 16 gives min(2, 1) = 1, which is raised to 2.
  const int32_t radius = std::max(2, std::min(cell / 2 - 2, letterTop / 2 - 2));
  const int32_t lampY = letterTop / 2;
  for (int i = 0; i < 3; ++i) {
    const int32_t centreX = cell * i + cell / 2;
    fillDisc(p, centreX, lampY, radius, lamps[i].on ? lamps[i].colour : lampOff);
    drawGlyph(p, *lamps[i].letter, centreX - glyphWidth * scale / 2, letterTop, scale);
  }
  return p;
}

}  // namespace host::leds
