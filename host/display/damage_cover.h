// A few boxes around many small changed areas, for a compositor that repaints the
// bounding box of all damage once a frame brings more than a handful of rectangles
// (wlroots does, counting them as its region keeps them): the cheapest cover that it
// still repaints box by box.
#pragma once

#include <cstddef>
#include <vector>

#include "display/screen_area.h"

namespace host::display {

// At most `most` boxes (most >= 1) that together cover every area: in order of their
// tops, the neighbours whose joint box adds the fewest pels are joined, a quarter of
// them a round, until few enough are left. Empty areas are dropped.
std::vector<PelArea> coverWithBoxes(std::vector<PelArea> areas, size_t most);

// The rectangles the boxes' union makes as a region banded by rows: each band of rows
// holds its spans, and touching bands with the same spans are one (as pixman keeps
// regions). Boxes that overlap in part of their rows cut each other into more.
size_t bandedRectangles(const std::vector<PelArea>& boxes);

// Boxes that cover every area and make at most `most` banded rectangles: the cover of
// `most` boxes, whose cheapest neighbours are then joined one pair at a time while
// their bands make too many. A join never takes pels away, so the first cover few
// enough is the smallest of these.
std::vector<PelArea> coverWithBandedRectangles(std::vector<PelArea> areas, size_t most);

}  // namespace host::display
