#include "display/damage_cover.h"

#include <algorithm>
#include <cstdint>

namespace host::display {
namespace {

int64_t pelsOf(const PelArea& a) {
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
  return pelsOf(joined(a, b)) - pelsOf(a) - pelsOf(b);
}

}  // namespace

std::vector<PelArea> coverWithBoxes(std::vector<PelArea> areas, size_t most) {
  std::erase_if(areas, [](const PelArea& a) { return a.columns <= 0 || a.rows <= 0; });
  most = std::max<size_t>(most, 1);
  if (areas.size() <= most) return areas;
  const auto byTop = [](const PelArea& a, const PelArea& b) {
    return a.top != b.top ? a.top < b.top : a.left < b.left;
  };
  if (!std::is_sorted(areas.begin(), areas.end(), byTop)) {
    std::sort(areas.begin(), areas.end(), byTop);
  }
  // Rounds of joins, each joining the cheapest half of the neighbour pairs (a box once
  // a round), until few enough are left: a few hundred areas take some ten rounds.
  std::vector<int64_t> cost;
  std::vector<int64_t> ranked;
  std::vector<PelArea> joinedAreas;
  while (areas.size() > most) {
    const size_t pairs = areas.size() - 1;
    cost.resize(pairs);
    for (size_t i = 0; i < pairs; ++i) cost[i] = joinCost(areas[i], areas[i + 1]);
    size_t joins = std::min(areas.size() - most, std::max<size_t>(1, areas.size() / 4));
    ranked = cost;
    std::nth_element(ranked.begin(), ranked.begin() + static_cast<ptrdiff_t>(joins - 1),
                     ranked.end());
    const int64_t threshold = ranked[joins - 1];
    joinedAreas.clear();
    for (size_t i = 0; i < areas.size(); ++i) {
      if (joins > 0 && i < pairs && cost[i] <= threshold) {
        joinedAreas.push_back(joined(areas[i], areas[i + 1]));
        --joins;
        ++i;
      } else {
        joinedAreas.push_back(areas[i]);
      }
    }
    areas.swap(joinedAreas);
  }
  return areas;
}

}  // namespace host::display
