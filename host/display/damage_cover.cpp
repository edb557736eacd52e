#include "display/damage_cover.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <queue>
#include <tuple>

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
  std::sort(areas.begin(), areas.end(), [](const PelArea& a, const PelArea& b) {
    return a.top != b.top ? a.top < b.top : a.left < b.left;
  });
  // The boxes left, as a list in that order; each join is taken from a heap of the
  // neighbours' costs, where a join that a box's later change made stale is skipped.
  const size_t n = areas.size();
  std::vector<size_t> next(n);
  std::vector<size_t> previous(n);
  std::vector<uint32_t> version(n, 0);
  for (size_t i = 0; i < n; ++i) {
    next[i] = i + 1;
    previous[i] = i - 1;  // wraps for the first, which has none
  }
  using Join = std::tuple<int64_t, size_t, uint32_t, uint32_t>;  // cost, left, versions
  std::priority_queue<Join, std::vector<Join>, std::greater<>> joins;
  const auto offer = [&](size_t left) {
    const size_t right = next[left];
    if (right >= n) return;
    joins.emplace(joinCost(areas[left], areas[right]), left, version[left], version[right]);
  };
  for (size_t i = 0; i + 1 < n; ++i) offer(i);
  size_t left = n;
  while (left > most && !joins.empty()) {
    const auto [cost, at, leftVersion, rightVersion] = joins.top();
    joins.pop();
    const size_t right = next[at];
    if (right >= n || version[at] != leftVersion || version[right] != rightVersion) continue;
    areas[at] = joined(areas[at], areas[right]);
    ++version[at];
    version[right] = UINT32_MAX;  // gone
    next[at] = next[right];
    if (next[at] < n) previous[next[at]] = at;
    --left;
    offer(at);
    if (previous[at] < n) offer(previous[at]);
  }
  std::vector<PelArea> boxes;
  boxes.reserve(left);
  for (size_t i = 0; i < n; i = next[i]) boxes.push_back(areas[i]);
  return boxes;
}

}  // namespace host::display
