/*
 * Reduces a picture's colours by median cut. The pels become a list of distinct colours with
 * counts, and a box is a range of that list. The box with the widest channel range is split until
 * there are enough boxes, and each box yields its weighted mean. Ties are broken by fixed rules
 * throughout, so the same pels give the same palette every time.
 */
#include "recorder/quantizer.h"

#include <algorithm>
#include <array>

namespace host {
namespace {

struct ColourCount {
  uint32_t rgb;
  uint64_t count;
};

// Channels 0, 1 and 2 are red, green and blue.
int channel(uint32_t rgb, int which) {
  return static_cast<int>((rgb >> (16 - 8 * which)) & 0xFF);
}

// Sorting brings equal pels together, so each run's length is its count. Colours already in fixed
// are left out and take no share of the places.
std::vector<ColourCount> histogram(const std::vector<uint32_t>& pels,
                                   const std::vector<uint32_t>& fixed) {
  std::vector<uint32_t> sorted(pels.size());
  std::transform(pels.begin(), pels.end(), sorted.begin(), [](uint32_t p) { return p & 0xFFFFFF; });
  std::sort(sorted.begin(), sorted.end());
  std::vector<ColourCount> counts;
  for (size_t i = 0; i < sorted.size();) {
    size_t j = i;
    while (j < sorted.size() && sorted[j] == sorted[i]) ++j;
    if (std::find(fixed.begin(), fixed.end(), sorted[i]) == fixed.end()) {
      counts.push_back({sorted[i], j - i});
    }
    i = j;
  }
  return counts;
}

// A box is a range of the colour list; splitting sorts its range along one channel.
struct Box {
  size_t begin;
  size_t end;
  int widestChannel = 0;
  int range = 0;
};

void measure(Box& box, const std::vector<ColourCount>& colours) {
  std::array<int, 3> low{255, 255, 255};
  std::array<int, 3> high{0, 0, 0};
  for (size_t i = box.begin; i < box.end; ++i) {
    for (int c = 0; c < 3; ++c) {
      low[c] = std::min(low[c], channel(colours[i].rgb, c));
      high[c] = std::max(high[c], channel(colours[i].rgb, c));
    }
  }
  // Starting below 0 lets even a single-colour box get range 0 and a valid channel. Equal ranges
  // keep the earlier channel.
  box.range = -1;
  for (int c = 0; c < 3; ++c) {
    if (high[c] - low[c] > box.range) {
      box.range = high[c] - low[c];
      box.widestChannel = c;
    }
  }
}

// The first box of the widest range that can still be split.
Box* boxToSplit(std::vector<Box>& boxes) {
  Box* best = nullptr;
  for (Box& box : boxes) {
    // A box with one colour cannot be divided further.
    if (box.end - box.begin < 2) continue;
    if (best == nullptr || box.range > best->range) best = &box;
  }
  return best;
}

// Splits at the pel-weighted median along the widest channel; both halves keep a colour.
Box splitBox(Box& box, std::vector<ColourCount>& colours) {
  const int c = box.widestChannel;
  std::sort(colours.begin() + static_cast<std::ptrdiff_t>(box.begin),
            colours.begin() + static_cast<std::ptrdiff_t>(box.end),
            [c](const ColourCount& a, const ColourCount& b) {
              const int ca = channel(a.rgb, c);
              const int cb = channel(b.rgb, c);
              // Comparing the full colour on equal channels leaves no ties, so the result of the
              // unstable sort is fixed.
              return ca != cb ? ca < cb : a.rgb < b.rgb;
            });
  uint64_t total = 0;
  for (size_t i = box.begin; i < box.end; ++i) total += colours[i].count;
  uint64_t below = 0;
  size_t middle = box.begin + 1;
  // Stops before the last colour so that the upper half is never empty. Counts 5, 1, 1, 1 split
  // after the first, as 2 * 5 >= 8; counts 1, 1, 6 never reach half and split before the last.
  for (size_t i = box.begin; i + 1 < box.end; ++i) {
    below += colours[i].count;
    middle = i + 1;
    if (2 * below >= total) break;
  }
  Box upper{middle, box.end};
  box.end = middle;
  // Both halves have new extents, so their old measurements no longer hold. Other boxes are
  // unaffected, because the sort stayed within this box's range.
  measure(box, colours);
  measure(upper, colours);
  return upper;
}

uint32_t meanColour(const Box& box, const std::vector<ColourCount>& colours) {
  std::array<uint64_t, 3> sums{};
  uint64_t total = 0;
  for (size_t i = box.begin; i < box.end; ++i) {
    for (int c = 0; c < 3; ++c) sums[c] += uint64_t(channel(colours[i].rgb, c)) * colours[i].count;
    total += colours[i].count;
  }
  uint32_t rgb = 0;
  for (int c = 0; c < 3; ++c) {
    // Adding half the total rounds to the nearest: value 10 three times and 20 once give (50 + 2)
    // / 4 = 13. The total is not 0, as every box keeps at least one counted colour.
    rgb = rgb << 8 | static_cast<uint32_t>((sums[c] + total / 2) / total);
  }
  return rgb;
}

}  // namespace

std::vector<uint32_t> quantizeColours(const std::vector<uint32_t>& pels, size_t maxColours,
                                      const std::vector<uint32_t>& fixed) {
  std::vector<ColourCount> colours = histogram(pels, fixed);
  std::vector<uint32_t> result;
  if (maxColours == 0 || colours.empty()) return result;
  // If all colours fit, they are returned exactly, in ascending order, and the result may be
  // shorter than maxColours.
  if (colours.size() <= maxColours) {
    for (const ColourCount& c : colours) result.push_back(c.rgb);
    return result;
  }
  std::vector<Box> boxes{{0, colours.size()}};
  boxes.reserve(maxColours);
  measure(boxes.front(), colours);
  while (boxes.size() < maxColours) {
    Box* box = boxToSplit(boxes);
    if (box == nullptr) break;
    const Box upper = splitBox(*box, colours);
    // The upper half is a new box, while splitBox has already shrunk the old one in place to the
    // lower half.
    boxes.push_back(upper);
  }
  for (const Box& box : boxes) result.push_back(meanColour(box, colours));
  return result;
}

}  // namespace host
