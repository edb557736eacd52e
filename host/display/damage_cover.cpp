/*
 * Shrinks a list of changed areas to a short list of boxes that still covers them. Joins are made
 * between neighbours in top-then-left order and replace two boxes by their bounding box, so
 * coverage can grow but never shrink. coverWithBoxes works in rounds of many joins to get the
 * count down; coverWithBandedRectangles starts from its result, measures it with bandedRectangles
 * and goes on one join at a time. No state is kept between calls.
 */
#include "display/damage_cover.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

namespace host::display {
namespace {

int64_t pelsOf(const PelArea& a) {
  // Widened before the multiplication: 50000 by 50000 pels is 2.5 billion, more than 32 bits hold.
  return int64_t{a.columns} * a.rows;
}

PelArea joined(const PelArea& a, const PelArea& b) {
  const int32_t left = std::min(a.left, b.left);
  const int32_t top = std::min(a.top, b.top);
  const int32_t right = std::max(a.left + a.columns, b.left + b.columns);
  const int32_t bottom = std::max(a.top + a.rows, b.top + b.rows);
  return {left, top, right - left, bottom - top};
}

// What joining two boxes costs: the pels the joint box adds to theirs.
int64_t joinCost(const PelArea& a, const PelArea& b) {
  // Negative where the boxes overlap enough: two equal 10 by 10 boxes give 100 - 100 - 100 = -100,
  // so such pairs are joined first.
  return pelsOf(joined(a, b)) - pelsOf(a) - pelsOf(b);
}

bool byTop(const PelArea& a, const PelArea& b) {
  return a.top != b.top ? a.top < b.top : a.left < b.left;
}

using Spans = std::vector<std::pair<int32_t, int32_t>>;

// The spans of the boxes that hold every row from `top` to `bottom`, joined where they
// overlap or touch.
void spansOfBand(const std::vector<PelArea>& boxes, int32_t top, int32_t bottom, Spans& spans) {
  spans.clear();
  for (const PelArea& b : boxes) {
    // A box must hold the whole band, not just meet it. The band's limits are successive edges of
    // these same boxes, so no box starts or ends inside one.
    if (b.top <= top && b.top + b.rows >= bottom) spans.emplace_back(b.left, b.left + b.columns);
  }
  std::sort(spans.begin(), spans.end());
  size_t kept = 0;
  for (const auto& span : spans) {
    // Ends are exclusive, so 0..10 and 10..20 touch and become 0..20. The sort by start means that
    // only the last kept span can still grow.
    if (kept > 0 && span.first <= spans[kept - 1].second) {
      spans[kept - 1].second = std::max(spans[kept - 1].second, span.second);
    } else {
      spans[kept++] = span;
    }
  }
  spans.resize(kept);
}

// Needs at least two boxes; with fewer, the join below would reach past the end. It sorts on each
// call because a joint box may start further left than its first part did, and because
// coverWithBoxes can return a short list unsorted.
void joinCheapestNeighbours(std::vector<PelArea>& boxes) {
  std::sort(boxes.begin(), boxes.end(), byTop);
  size_t cheapest = 0;
  int64_t lowest = std::numeric_limits<int64_t>::max();
  for (size_t i = 0; i + 1 < boxes.size(); ++i) {
    const int64_t cost = joinCost(boxes[i], boxes[i + 1]);
    if (cost < lowest) {
      lowest = cost;
      cheapest = i;
    }
  }
  boxes[cheapest] = joined(boxes[cheapest], boxes[cheapest + 1]);
  boxes.erase(boxes.begin() + static_cast<ptrdiff_t>(cheapest) + 1);
}

}  // namespace

std::vector<PelArea> coverWithBoxes(std::vector<PelArea> areas, size_t most) {
  std::erase_if(areas, [](const PelArea& a) { return a.columns <= 0 || a.rows <= 0; });
  most = std::max<size_t>(most, 1);
  // A list already short enough comes back in the order given, without its empty areas.
  if (areas.size() <= most) return areas;
  if (!std::is_sorted(areas.begin(), areas.end(), byTop)) {
    std::sort(areas.begin(), areas.end(), byTop);
  }
  // Rounds of joins, each joining the cheapest quarter of the neighbour pairs (a box
  // once a round), until few enough are left: a few hundred areas take some ten rounds.
  std::vector<int64_t> cost;
  std::vector<int64_t> ranked;
  std::vector<PelArea> joinedAreas;
  while (areas.size() > most) {
    const size_t pairs = areas.size() - 1;
    cost.resize(pairs);
    for (size_t i = 0; i < pairs; ++i) cost[i] = joinCost(areas[i], areas[i + 1]);
    // Never more joins than are still needed, and at least one so that the loop ends: with most =
    // 8, 100 areas plan min(92, 25) = 25 joins, and 10 areas plan min(2, 2) = 2.
    size_t joins = std::min(areas.size() - most, std::max<size_t>(1, areas.size() / 4));
    ranked = cost;
    // Works on a copy, since nth_element reorders and cost must stay in step with the pairs.
    std::nth_element(ranked.begin(), ranked.begin() + static_cast<ptrdiff_t>(joins - 1),
                     ranked.end());
    const int64_t threshold = ranked[joins - 1];
    joinedAreas.clear();
    for (size_t i = 0; i < areas.size(); ++i) {
      // The countdown stops ties at the threshold from joining too many. Cheap pairs that share a
      // box may yield fewer joins than planned, and the next round makes up for it.
      if (joins > 0 && i < pairs && cost[i] <= threshold) {
        joinedAreas.push_back(joined(areas[i], areas[i + 1]));
        --joins;
        // Skips the partner just taken in. The joint box keeps the first one's top, so the tops
        // stay in order without another sort.
        ++i;
      } else {
        joinedAreas.push_back(areas[i]);
      }
    }
    areas.swap(joinedAreas);
  }
  return areas;
}

// Two 10 by 10 boxes at (0,0) and (5,5) have the edges 0, 5, 10 and 15. Their bands hold the spans
// 0..10, 0..15 and 5..15, all different, so the two boxes count as 3 rectangles.
size_t bandedRectangles(const std::vector<PelArea>& boxes) {
  std::vector<int32_t> edges;
  for (const PelArea& b : boxes) {
    if (b.columns <= 0 || b.rows <= 0) continue;
    edges.push_back(b.top);
    edges.push_back(b.top + b.rows);
  }
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  size_t rectangles = 0;
  Spans spans;
  Spans above;  // the spans of the band just above, empty when none touches
  for (size_t i = 0; i + 1 < edges.size(); ++i) {
    spansOfBand(boxes, edges[i], edges[i + 1], spans);
    // A gap between boxes is a band without spans: it adds nothing, but equal spans below it count
    // anew.
    if (spans != above) rectangles += spans.size();
    above.swap(spans);
  }
  return rectangles;
}

// Ends at the latest with a single box, which makes one rectangle, and most is raised to at least
// 1.
std::vector<PelArea> coverWithBandedRectangles(std::vector<PelArea> areas, size_t most) {
  most = std::max<size_t>(most, 1);
  std::vector<PelArea> boxes = coverWithBoxes(std::move(areas), most);
  while (boxes.size() > 1 && bandedRectangles(boxes) > most) joinCheapestNeighbours(boxes);
  return boxes;
}

}  // namespace host::display
