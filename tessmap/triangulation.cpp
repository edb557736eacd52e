// Delaunay triangulation of all sites, spread from the frame inwards by a queue of
// directed pairs. Records neighbours and region corners, draws edges in pink.
#include <cmath>
#include <cstdint>

#include "frame/frame.h"
#include "map_model.h"
#include "map_phases.h"

namespace tessmap {

void (*triangleFound)(BYTE a, BYTE b, BYTE c) = nullptr;

void startTriangulation() {
  vertexCount = 0;
  for (LONG s = 0; s <= totalSiteCount; ++s) {
    neighbours[s][0] = 0;
    outlines[s][0] = 0;
  }
  clearQueue();
  const LONG n = siteCount;
  // The frame's sides counter-clockwise, each with the screen on its left.
  appendPair(static_cast<BYTE>(n + 1), static_cast<BYTE>(n + 2));
  appendPair(static_cast<BYTE>(n + 2), static_cast<BYTE>(n + 3));
  appendPair(static_cast<BYTE>(n + 3), static_cast<BYTE>(n + 4));
  appendPair(static_cast<BYTE>(n + 4), static_cast<BYTE>(n + 1));
}

void triangulate() {
  startTriangulation();
  GpiSetColor(frame::frameState.presentationSpace, CLR_PINK);
  while (edgeQueue.count != 0) processEdge();
}

void processEdge() {
  BYTE a = 0;
  BYTE b = 0;
  if (!takePair(a, b)) return;
  if (listHolds(neighbours[a], b)) return;
  if (a <= siteCount && b <= siteCount) {
    appendToList(neighbours[a], b);
    appendToList(neighbours[b], a);
    const HPS ps = frame::frameState.presentationSpace;
    GpiMove(ps, &sites[a]);
    GpiLine(ps, &sites[b]);
  }
  const BYTE c = findThirdSite(a, b);
  if (c == 0 || c > siteCount) return;
  appendPair(c, b);
  appendPair(a, c);
}

BYTE findThirdSite(BYTE a, BYTE b) {
  // Products of coordinates up to twice the frame reach need more than 32 bits
  // on large screens; 64-bit integers keep every test exact.
  const int64_t xa = sites[a].x, ya = sites[a].y;
  const int64_t xb = sites[b].x, yb = sites[b].y;
  const int64_t d3 = (xa - xb) * (xa - xb) + (ya - yb) * (ya - yb);
  double best = 2.0;
  BYTE c = 0;
  for (LONG k = 1; k <= totalSiteCount; ++k) {
    if (k == a || k == b) continue;
    const int64_t xk = sites[k].x, yk = sites[k].y;
    const int64_t side = (yb - ya) * (xb + xa) + (yk - yb) * (xb + xk) + (ya - yk) * (xa + xk);
    if (side <= 0) continue;
    const int64_t d1 = (xa - xk) * (xa - xk) + (ya - yk) * (ya - yk);
    const int64_t d2 = (xb - xk) * (xb - xk) + (yb - yk) * (yb - yk);
    const double v = static_cast<double>(d1 + d2 - d3) /
                     std::sqrt(static_cast<double>(d1) * static_cast<double>(d2));
    if (v < best) {
      best = v;
      c = static_cast<BYTE>(k);
    }
  }
  if (c == 0) return 0;
  if (triangleFound != nullptr) triangleFound(a, b, c);
  if (listHolds(neighbours[a], c) || listHolds(neighbours[b], c)) return c;

  const double dx = static_cast<double>(xb - xa);
  const double dy = static_cast<double>(yb - ya);
  const double lengthSquared = dx * dx + dy * dy;
  const double r =
      circumradius(sites[a].x, sites[a].y, sites[b].x, sites[b].y, sites[c].x, sites[c].y);
  double h = std::sqrt(std::fabs(r * r / lengthSquared - 0.25));
  if (best < 0) h = -h;
  // Halfway values round away from zero, the same for every corner.
  const LONG x = static_cast<LONG>(std::lround(static_cast<double>(xa) + (0.5 * dx - h * dy)));
  const LONG y = static_cast<LONG>(std::lround(static_cast<double>(ya) + (0.5 * dy + h * dx)));
  recordCorner(a, b, c, x, y);
  return c;
}

double circumradius(LONG x1, LONG y1, LONG x2, LONG y2, LONG x3, LONG y3) {
  auto distance = [](LONG xa, LONG ya, LONG xb, LONG yb) {
    const int64_t dx = xb - xa, dy = yb - ya;
    return std::sqrt(static_cast<double>(dx * dx + dy * dy));
  };
  const double p = distance(x1, y1, x2, y2);
  const double q = distance(x2, y2, x3, y3);
  const double r = distance(x1, y1, x3, y3);
  const double s = (p + q + r) * 0.5;
  const double d = s * (s - p) * (s - q) * (s - r);
  const double cap = static_cast<double>(frameReach);
  if (d < 0.0001) return cap;
  const double radius = (0.25 * p * q * r) / std::sqrt(d);
  return radius > cap ? cap : radius;
}

void recordCorner(BYTE a, BYTE b, BYTE c, LONG x, LONG y) {
  LONG k = 1;
  while (k <= vertexCount && (vertices[k].x != x || vertices[k].y != y)) ++k;
  if (k > vertexCount) {
    // Corner numbers are one byte and the table holds 2 * totalSiteCount points.
    if (vertexCount + 1 >= 2 * totalSiteCount || vertexCount + 1 > 255) return;
    vertices[++vertexCount] = POINTL{x, y};
  }
  for (BYTE site : {a, b, c}) {
    if (!listHolds(outlines[site], static_cast<BYTE>(k)))
      appendToList(outlines[site], static_cast<BYTE>(k));
  }
}

}  // namespace tessmap
