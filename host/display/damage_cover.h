// A few boxes around many small changed areas, for a compositor that repaints the
// bounding box of all damage once a frame brings more than a handful of rectangles
// (wlroots does): the cheapest cover that it still repaints box by box.
#pragma once

#include <cstddef>
#include <vector>

#include "display/screen_area.h"

namespace host::display {

// At most `most` boxes (most >= 1) that together cover every area: in order of their
// tops, the neighbours whose joint box adds the fewest pels are joined, a quarter of
// them a round, until few enough are left. Empty areas are dropped.
std::vector<PelArea> coverWithBoxes(std::vector<PelArea> areas, size_t most);

}  // namespace host::display
