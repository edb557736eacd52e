#include "raster/line.h"

#include <algorithm>
#include <utility>

#include "raster/integer_division.h"
#include "raster/pel_run.h"

namespace dv::raster {
namespace {

// A line seen along its major axis u (the one it runs more in) and minor axis v.
// From the start, which is always the end with the smaller u, the pel at step t
// (0..du) lies at v0 + sv * offset(t), offset(t) = floor((2 t adv + du) / (2 du)).
// The pels therefore depend on the end points only, never on the drawing direction.
struct MajorAxisLine {
  bool xMajor = true;
  int64_t u0 = 0, v0 = 0;
  int64_t du = 0;   // >= 0
  int64_t adv = 0;  // 0 <= adv <= du
  int64_t sv = 1;   // +1 or -1
};

MajorAxisLine canonicalLine(Point a, Point b) {
  MajorAxisLine line;
  const int64_t dx = b.x - a.x;
  const int64_t dy = b.y - a.y;
  line.xMajor = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
  if (line.xMajor ? dx < 0 : dy < 0) std::swap(a, b);
  line.u0 = line.xMajor ? a.x : a.y;
  line.v0 = line.xMajor ? a.y : a.x;
  line.du = line.xMajor ? b.x - a.x : b.y - a.y;
  const int64_t dv = line.xMajor ? b.y - a.y : b.x - a.x;
  line.sv = dv < 0 ? -1 : 1;
  line.adv = dv < 0 ? -dv : dv;
  return line;
}

Wide offsetNumerator(const MajorAxisLine& line, int64_t t) {
  return Wide{2} * t * line.adv + line.du;
}

int64_t offsetAt(const MajorAxisLine& line, int64_t t) {
  if (line.du == 0) return 0;
  return static_cast<int64_t>(floorDiv(offsetNumerator(line, t), Wide{2} * line.du));
}

// The steps t whose pel lies on the canvas, as [first, last]; first > last when none.
std::pair<int64_t, int64_t> visibleSteps(const MajorAxisLine& line, int64_t uSize, int64_t vSize) {
  Wide first = std::max<Wide>(0, -line.u0);
  Wide last = std::min<Wide>(line.du, uSize - 1 - line.u0);
  // offset(t) must keep v inside 0..vSize-1; offset is non-decreasing in t.
  const Wide lowOffset = line.sv > 0 ? -line.v0 : line.v0 - (vSize - 1);
  const Wide highOffset = line.sv > 0 ? vSize - 1 - line.v0 : line.v0;
  if (line.adv == 0) {
    if (lowOffset > 0 || highOffset < 0) return {1, 0};
  } else {
    const Wide twoDu = Wide{2} * line.du;
    const Wide twoAdv = Wide{2} * line.adv;
    first = std::max(first, ceilDiv(twoDu * lowOffset - line.du, twoAdv));
    last = std::min(last, floorDiv(twoDu * (highOffset + 1) - line.du - 1, twoAdv));
  }
  if (first > last) return {1, 0};
  return {static_cast<int64_t>(first), static_cast<int64_t>(last)};
}

void plotStraight(uint32_t* p, int64_t count, int64_t step, uint32_t rgb) {
  if (step == 1) {
    fillPelRun(p, count, rgb);
    return;
  }
  for (int64_t i = 0; i < count; ++i, p += step) *p = rgb;
}

// Bresenham from step `first`: the error term r is the remainder of offset(t)'s
// division, so the clipped walk meets exactly the pels of the unclipped one.
void plotSloped(uint32_t* p, int64_t count, int64_t majorStep, int64_t minorStep,
                const MajorAxisLine& line, int64_t first, uint32_t rgb) {
  const int64_t twoDu = 2 * line.du;
  const int64_t twoAdv = 2 * line.adv;
  int64_t r = static_cast<int64_t>(offsetNumerator(line, first) % twoDu);
  *p = rgb;
  for (int64_t i = 1; i < count; ++i) {
    p += majorStep;
    r += twoAdv;
    if (r >= twoDu) {
      r -= twoDu;
      p += minorStep;
    }
    *p = rgb;
  }
}

RECTL boundsOf(bool xMajor, int64_t u1, int64_t u2, int64_t v1, int64_t v2) {
  const auto lowU = static_cast<LONG>(std::min(u1, u2));
  const auto highU = static_cast<LONG>(std::max(u1, u2) + 1);
  const auto lowV = static_cast<LONG>(std::min(v1, v2));
  const auto highV = static_cast<LONG>(std::max(v1, v2) + 1);
  return xMajor ? RECTL{lowU, lowV, highU, highV} : RECTL{lowV, lowU, highV, highU};
}

// Marks the tiles under the line piece by piece along its major axis, so that a long
// diagonal marks a band of tiles rather than its whole bounding box. The minor offset
// is carried from piece to piece as the Bresenham walk carries it, in 64 bits: a piece
// is at most a tile long, so 2 adv n stays far from overflowing.
void touchAlong(const Canvas& canvas, const MajorAxisLine& line, int64_t first, int64_t last) {
  if (canvas.dirty == nullptr) return;
  constexpr int64_t tile = DirtyTiles::tileSize;
  if (line.adv == 0 || last - first < tile) {
    canvas.touch(boundsOf(line.xMajor, line.u0 + first, line.u0 + last,
                          line.v0 + line.sv * offsetAt(line, first),
                          line.v0 + line.sv * offsetAt(line, last)));
    return;
  }
  const int64_t twoDu = 2 * line.du;
  const int64_t twoAdv = 2 * line.adv;
  int64_t offset = offsetAt(line, first);
  auto remainder = static_cast<int64_t>(offsetNumerator(line, first) % twoDu);
  for (int64_t from = first; from <= last;) {
    const int64_t u = line.u0 + from;  // on the canvas, so not negative
    const int64_t to = std::min(last, from + (tile - 1 - (u & (tile - 1))));
    // No division per piece: since adv <= du, a piece moves the minor axis by at most
    // `tile` pels, and the step after it by at most one.
    int64_t reach = remainder + twoAdv * (to - from);
    int64_t offsetTo = offset;
    while (reach >= twoDu) reach -= twoDu, ++offsetTo;
    canvas.touch(boundsOf(line.xMajor, u, line.u0 + to, line.v0 + line.sv * offset,
                          line.v0 + line.sv * offsetTo));
    remainder = reach + twoAdv;
    offset = offsetTo;
    if (remainder >= twoDu) remainder -= twoDu, ++offset;
    from = to + 1;
  }
}

}  // namespace

RECTL drawLine(Canvas& canvas, Point a, Point b, uint32_t rgb) {
  if (canvas.width <= 0 || canvas.height <= 0) return emptyBounds();
  const MajorAxisLine line = canonicalLine(a, b);
  const int64_t uSize = line.xMajor ? canvas.width : canvas.height;
  const int64_t vSize = line.xMajor ? canvas.height : canvas.width;
  const auto [first, last] = visibleSteps(line, uSize, vSize);
  if (first > last) return emptyBounds();

  const int64_t uStart = line.u0 + first;
  const int64_t vStart = line.v0 + line.sv * offsetAt(line, first);
  const int64_t vEnd = line.v0 + line.sv * offsetAt(line, last);
  const int64_t x = line.xMajor ? uStart : vStart;
  const int64_t y = line.xMajor ? vStart : uStart;
  uint32_t* p = canvas.pixels + y * canvas.stride + x;
  const int64_t majorStep = line.xMajor ? 1 : canvas.stride;
  const int64_t minorStep = line.xMajor ? line.sv * canvas.stride : line.sv;
  const int64_t count = last - first + 1;

  if (line.adv == 0) {
    plotStraight(p, count, majorStep, rgb);
  } else if (line.adv == line.du) {
    plotStraight(p, count, majorStep + minorStep, rgb);
  } else {
    plotSloped(p, count, majorStep, minorStep, line, first, rgb);
  }
  touchAlong(canvas, line, first, last);
  return boundsOf(line.xMajor, uStart, line.u0 + last, vStart, vEnd);
}

RECTL drawThickLine(Canvas& canvas, Point a, Point b, uint32_t rgb) {
  const int64_t dx = b.x - a.x;
  const int64_t dy = b.y - a.y;
  const bool xMajor = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
  const Point shift = xMajor ? Point{0, 1} : Point{1, 0};
  const RECTL base = drawLine(canvas, a, b, rgb);
  const RECTL side =
      drawLine(canvas, {a.x + shift.x, a.y + shift.y}, {b.x + shift.x, b.y + shift.y}, rgb);
  return unite(base, side);
}

}  // namespace dv::raster
