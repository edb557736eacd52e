// Helpers of the tests on areas of pels: containment and counts.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "display/screen_area.h"

namespace dvtest {

using host::display::PelArea;

// Compares exclusive right and bottom ends, so a box contains itself.
inline bool contains(const PelArea& box, const PelArea& area) {
  return area.left >= box.left && area.top >= box.top &&
         area.left + area.columns <= box.left + box.columns &&
         area.top + area.rows <= box.top + box.rows;
}

// One box must hold the whole area: an area spread over two adjoining boxes does not count as
// covered.
inline bool covered(const std::vector<PelArea>& boxes, const PelArea& area) {
  return std::any_of(boxes.begin(), boxes.end(),
                     [&](const PelArea& box) { return contains(box, area); });
}

// Overlapping areas are counted twice. Widening before the multiplication keeps large products
// from overflowing 32 bits.
inline int64_t pelsOf(const std::vector<PelArea>& areas) {
  int64_t pels = 0;
  for (const PelArea& a : areas) pels += int64_t{a.columns} * a.rows;
  return pels;
}

}  // namespace dvtest
