// Region outlines ordered counter-clockwise, and neighbour lists cut down to the
// regions that border on each other inside the screen.
#include <cstdlib>

#include "frame/frame.h"
#include "map_model.h"
#include "map_phases.h"

namespace tessmap {

BYTE sortPositions[256];
double sortKeys[256];

// Gives a key that grows with the direction from point 1 to point 2 without trigonometry. It
// equals the angle in degrees at multiples of 45 and merely keeps the order between them: (1, 1)
// gives 45, (-1, -1) gives 90 * 2.5 = 225 and (1, -1) gives 90 * 3.5 = 315. Coinciding points give
// 0.
double pseudoAngle(LONG x1, LONG y1, LONG x2, LONG y2) {
  const double dx = static_cast<double>(x2) - x1;
  const double dy = static_cast<double>(y2) - y1;
  const double s = std::abs(dx) + std::abs(dy);
  double t = s == 0 ? 0.0 : dy / s;
  if (dx < 0) {
    t = 2 - t;
  } else if (dy < 0) {
    t = t + 4;
  }
  return 90 * t;
}

// Quicksort that moves the positions and leaves the keys in place. It needs lo <= hi, which
// orderOutline ensures by returning early for fewer than two corners.
void sortByKey(int lo, int hi) {
  BYTE* p = sortPositions;
  const double* key = sortKeys;
  const double pivot = key[p[(lo + hi) / 2]];
  int i = lo;
  int j = hi;
  do {
    while (key[p[i]] < pivot) ++i;
    while (pivot < key[p[j]]) --j;
    if (i <= j) {
      const BYTE swap = p[i];
      p[i] = p[j];
      p[j] = swap;
      ++i;
      --j;
    }
  } while (i <= j);
  if (lo < j) sortByKey(lo, j);
  if (i < hi) sortByKey(i, hi);
}

void orderOutline(BYTE site) {
  BYTE* outline = outlines[site];
  const int n = static_cast<int>(listLength(outline));
  const POINTL centre = sites[site];
  for (int i = 0; i < n; ++i) {
    sortPositions[i] = static_cast<BYTE>(i);
    const POINTL corner = vertices[outline[i]];
    sortKeys[i] = pseudoAngle(centre.x, centre.y, corner.x, corner.y);
  }
  if (n < 2) return;
  sortByKey(0, n - 1);
  // The reordering reads from a copy, since writing in place would overwrite corners still to be
  // moved.
  BYTE former[256];
  for (int i = 0; i < n; ++i) former[i] = outline[i];
  for (int i = 0; i < n; ++i) outline[i] = former[sortPositions[i]];
}

namespace {

// Strict at 0, so a corner on column or row 0 counts as outside.
bool onScreen(const POINTL& p) {
  return p.x > 0 && p.x < frame::frameState.screenWidth && p.y > 0 &&
         p.y < frame::frameState.screenHeight;
}

bool shareOnScreenCorner(BYTE s, BYTE t) {
  for (const BYTE* k = outlines[t]; *k != 0; ++k) {
    if (listHolds(outlines[s], *k) && onScreen(vertices[*k])) return true;
  }
  return false;
}

}  // namespace

void pruneNeighbours(BYTE site) {
  BYTE* list = neighbours[site];
  ULONG i = 0;
  while (list[i] != 0) {
    const BYTE t = list[i];
    if (shareOnScreenCorner(site, t)) {
      ++i;
    } else {
      // The removal shifts the next neighbour into place i, so i must not advance. Removing the
      // pair from both lists keeps the relation symmetric.
      removeFromList(list, t);
      removeFromList(neighbours[t], site);
    }
  }
}

void buildRegions() {
  for (LONG s = 1; s <= siteCount; ++s) orderOutline(static_cast<BYTE>(s));
  for (LONG s = 1; s <= siteCount; ++s) pruneNeighbours(static_cast<BYTE>(s));
}

}  // namespace tessmap
