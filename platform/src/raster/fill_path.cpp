/*
 * Fills a set of closed figures in two passes, the inside row by row and then the outline with
 * drawLine. The figures are first broken into edges oriented upwards; for each canvas row the
 * columns where edges cross it are gathered, sorted and filled in pairs, which applies the
 * even-odd rule across all the figures together. The half-open rows and columns of the first pass
 * leave out the top and right sides of a plain rectangle, and the outline pass supplies them.
 */
#include "raster/fill_path.h"

#include <algorithm>
#include <limits>

#include "raster/integer_division.h"
#include "raster/line.h"
#include "raster/pel_run.h"

namespace dv::raster {
namespace {

// An edge that crosses rows yLow..yHigh-1 (half-open, so a vertex shared by two
// edges counts once), oriented upwards.
struct Edge {
  int64_t xLow, yLow, xHigh, yHigh;
  bool narrow;  // the crossing products fit in 64 bits
};

constexpr int64_t narrowLimit = int64_t{1} << 31;

std::vector<Edge> crossingEdges(const std::vector<Figure>& figures, int64_t rows) {
  std::vector<Edge> edges;
  for (const Figure& figure : figures) {
    for (size_t i = 0; i < figure.size(); ++i) {
      Point a = figure[i];
      Point b = figure[(i + 1) % figure.size()];
      if (a.y == b.y) continue;
      if (a.y > b.y) std::swap(a, b);
      // Only rows decide here: an edge wholly left or right of the canvas still counts in the
      // pairing of crossings.
      if (b.y <= 0 || a.y >= rows) continue;
      const int64_t dx = b.x - a.x;
      // With both extents below 2^31 the product (y - yLow) * dx stays below 2^62.
      const bool narrow = dx > -narrowLimit && dx < narrowLimit && b.y - a.y < narrowLimit;
      edges.push_back(Edge{a.x, a.y, b.x, b.y, narrow});
    }
  }
  return edges;
}

// The first pel column whose centre lies at or right of the edge on row y.
int64_t firstColumnRightOf(const Edge& e, int64_t y) {
  // Above zero, since crossingEdges drops level edges.
  const int64_t dy = e.yHigh - e.yLow;
  const int64_t dx = e.xHigh - e.xLow;
  if (e.narrow) {
    // Division truncates towards zero, so only a positive quotient needs rounding up: the edge
    // (0,0)-(3,2) on row 1 gives n = 3, q = 1 and column 2, while dx = -3 gives -1 as it is.
    const int64_t n = (y - e.yLow) * dx;
    const int64_t q = n / dy;
    return e.xLow + ((n % dy != 0 && n > 0) ? q + 1 : q);
  }
  return e.xLow + static_cast<int64_t>(ceilDiv(Wide{y - e.yLow} * dx, dy));
}

RECTL fillRowSpans(Canvas& canvas, int64_t y, std::vector<int64_t>& crossings, uint32_t rgb) {
  std::sort(crossings.begin(), crossings.end());
  RECTL bounds = emptyBounds();
  uint32_t* row = canvas.row(static_cast<int32_t>(y));
  // Sorted crossings 2, 5, 8, 12 fill columns 2..4 and 8..11.
  for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
    const int64_t from = std::max<int64_t>(crossings[i], 0);
    const int64_t to = std::min<int64_t>(crossings[i + 1], canvas.width);
    if (from >= to) continue;
    fillPelRun(row + from, to - from, rgb);
    const auto y32 = static_cast<LONG>(y);
    bounds = unite(bounds, RECTL{static_cast<LONG>(from), y32, static_cast<LONG>(to), y32 + 1});
  }
  return bounds;
}

RECTL fillInterior(Canvas& canvas, const std::vector<Edge>& edges, uint32_t rgb) {
  if (edges.empty()) return emptyBounds();
  int64_t yFirst = std::numeric_limits<int64_t>::max();
  int64_t yEnd = std::numeric_limits<int64_t>::min();
  for (const Edge& e : edges) {
    yFirst = std::min(yFirst, e.yLow);
    yEnd = std::max(yEnd, e.yHigh);
  }
  yFirst = std::max<int64_t>(yFirst, 0);
  yEnd = std::min<int64_t>(yEnd, canvas.height);

  RECTL bounds = emptyBounds();
  std::vector<int64_t> crossings;
  crossings.reserve(edges.size());
  for (int64_t y = yFirst; y < yEnd; ++y) {
    crossings.clear();
    for (const Edge& e : edges) {
      if (y >= e.yLow && y < e.yHigh) crossings.push_back(firstColumnRightOf(e, y));
    }
    const RECTL row = fillRowSpans(canvas, y, crossings, rgb);
    // Marked row by row, so a slanted shape does not mark its whole bounding box.
    canvas.touch(row);
    bounds = unite(bounds, row);
  }
  return bounds;
}

RECTL drawBoundaries(Canvas& canvas, const std::vector<Figure>& figures, uint32_t rgb) {
  RECTL bounds = emptyBounds();
  for (const Figure& figure : figures) {
    for (size_t i = 0; i < figure.size(); ++i) {
      bounds = unite(bounds, drawLine(canvas, figure[i], figure[(i + 1) % figure.size()], rgb));
    }
  }
  return bounds;
}

}  // namespace

RECTL fillPolygonEvenOdd(Canvas& canvas, const std::vector<Figure>& figures, uint32_t rgb) {
  if (canvas.width <= 0 || canvas.height <= 0) return emptyBounds();
  const RECTL interior = fillInterior(canvas, crossingEdges(figures, canvas.height), rgb);
  return unite(interior, drawBoundaries(canvas, figures, rgb));
}

}  // namespace dv::raster
