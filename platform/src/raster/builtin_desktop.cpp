/*
 * Paints a desktop picture from filled rectangles alone, with no image file. Every size derives
 * from the canvas or from one unit scaled to its shorter side, and the shapes are painted back to
 * front, each covering what lies beneath. All coordinates are measured from the top and turned
 * over in one helper.
 */
#include <algorithm>
#include <array>

#include "raster/desktop_picture.h"
#include "raster/fill_rect.h"

namespace dv::raster {
namespace {

// Rectangles below are given from the top-left corner, as a picture is laid out.
void fillFromTop(Canvas& canvas, int32_t x, int32_t top, int32_t w, int32_t h, uint32_t rgb) {
  // Row 0 is the bottom one: on a canvas 480 high, top 0 with h 1 becomes row 479.
  const int32_t bottom = canvas.height - (top + h);
  fillRect(canvas, RECTL{x, bottom, x + w, bottom + h}, rgb);
}

// Mixes each 8-bit channel by itself; steps must not be 0. The signed type lets a channel fall as
// well as rise: 0xE8 halfway to 0xFF is 232 + 23 / 2 = 243.
uint32_t blend(uint32_t from, uint32_t to, int64_t step, int64_t steps) {
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int64_t a = (from >> shift) & 0xFF;
    const int64_t b = (to >> shift) & 0xFF;
    out |= static_cast<uint32_t>(a + (b - a) * step / steps) << shift;
  }
  return out;
}

void paintGradient(Canvas& canvas) {
  constexpr uint32_t topColour = 0x1D3B6A;
  constexpr uint32_t bottomColour = 0x5F9FC0;
  for (int32_t top = 0; top < canvas.height; ++top) {
    // Dividing by height - 1 makes the last row exactly bottomColour; the minimum of 1 avoids
    // dividing by zero on a one-row canvas.
    const uint32_t rgb = blend(topColour, bottomColour, top, std::max(1, canvas.height - 1));
    fillFromTop(canvas, 0, top, canvas.width, 1, rgb);
  }
}

void paintIcons(Canvas& canvas, int32_t unit) {
  constexpr std::array<uint32_t, 4> colours{0xE8C15A, 0x7BC47F, 0xE57373, 0xB0BEC5};
  const int32_t side = unit * 2;
  for (size_t i = 0; i < colours.size(); ++i) {
    const int32_t x = unit;
    const int32_t top = unit + static_cast<int32_t>(i) * unit * 4;
    fillFromTop(canvas, x - 1, top - 1, side + 2, side + 2, 0x20304A);
    fillFromTop(canvas, x, top, side, side, colours[i]);
    fillFromTop(canvas, x + side / 4, top + side / 4, side / 2, side / 2,
                blend(colours[i], 0xFFFFFF, 1, 2));
    fillFromTop(canvas, x - unit / 4, top + side + unit / 3, side + unit / 2, std::max(2, unit / 3),
                0xDDE6EE);
  }
}

void paintWindow(Canvas& canvas, int32_t x, int32_t top, int32_t w, int32_t h, int32_t unit,
                 uint32_t titleColour) {
  const int32_t shadow = std::max(2, unit / 3);
  fillFromTop(canvas, x + shadow, top + shadow, w, h, 0x16263E);
  fillFromTop(canvas, x, top, w, h, 0x404852);
  // Inset by one pel, so the fill before it stays visible as a frame.
  fillFromTop(canvas, x + 1, top + 1, w - 2, h - 2, 0xF2F2EE);
  const int32_t title = std::max(4, unit);
  fillFromTop(canvas, x + 1, top + 1, w - 2, title, titleColour);
  fillFromTop(canvas, x + w - 1 - title, top + 1 + title / 4, title * 3 / 4, title / 2, 0xE0E4EA);
  const int32_t line = std::max(2, unit / 3);
  for (int32_t k = 0; k < 6; ++k) {
    const int32_t lineTop = top + title + unit + k * line * 3;
    // Stops before a text line would reach the window's lower edge.
    if (lineTop + line >= top + h - unit / 2) break;
    // The lengths vary without chance: k from 0 to 5 gives 10, 7, 9, 6, 8 and 10 tenths of the
    // inner width.
    const int32_t length = (w - 2 * unit) * (10 - (k * 3) % 5) / 10;
    fillFromTop(canvas, x + unit, lineTop, length, line, 0xA8AEB6);
  }
}

void paintTaskBar(Canvas& canvas, int32_t unit) {
  const int32_t height = std::max(6, unit * 3 / 2);
  const int32_t top = canvas.height - height;
  fillFromTop(canvas, 0, top, canvas.width, height, 0x2A2E3A);
  fillFromTop(canvas, 0, top, canvas.width, 1, 0x6A7284);
  fillFromTop(canvas, unit / 2, top + height / 5, unit * 4, height * 3 / 5, 0x4E7A52);
  fillFromTop(canvas, canvas.width - unit * 5, top + height / 5, unit * 4, height * 3 / 5,
              0x3A4050);
}

}  // namespace

void paintBuiltinDesktop(Canvas& canvas) {
  if (canvas.width <= 0 || canvas.height <= 0) return;
  // A 1024 x 768 canvas gives 768 / 48 = 16; the minimum of 2 keeps shapes visible on tiny ones.
  const int32_t unit = std::max(2, std::min(canvas.width, canvas.height) / 48);
  const int32_t w = canvas.width;
  const int32_t h = canvas.height;
  paintGradient(canvas);
  paintIcons(canvas, unit);
  paintWindow(canvas, w * 30 / 100, h * 14 / 100, w * 40 / 100, h * 46 / 100, unit, 0x3462A8);
  // Overlaps the first window, so it must come second to appear in front.
  paintWindow(canvas, w * 56 / 100, h * 40 / 100, w * 32 / 100, h * 34 / 100, unit, 0x7D8A9C);
  paintTaskBar(canvas, unit);
}

}  // namespace dv::raster
