// The visible repair of unresolved (cyan) regions, with restarts of the first
// colouring when the repairs start repeating themselves.
#include <cstring>

#include "frame/frame.h"
#include "map_model.h"
#include "map_phases.h"

namespace tessmap {

void (*repairMade)(BYTE region, BYTE displaced) = nullptr;

namespace {

// A stretch of repairs this long without success counts as repeating itself, so that
// the search ends even if its repetitions are longer than the histories. Measured
// over 20,000 random maps the longest stretch was 230.
constexpr ULONG stretchLimit = 1000;

void moveToEnd(BYTE* list, BYTE number) {
  removeFromList(list, number);
  appendToList(list, number);
}

// The first colour of R's neighbours, in list order, that exactly one holds; -2
// (no colour index) when every colour is held twice or more.
LONG uniqueNeighbourColour(BYTE region) {
  LONG colours[256];
  int n = 0;
  for (const BYTE* k = neighbours[region]; *k != 0; ++k) colours[n++] = regionColour[*k];
  for (int i = 0; i < n; ++i) {
    int copies = 0;
    for (int j = 0; j < n; ++j) copies += colours[j] == colours[i];
    bool seenBefore = false;
    for (int j = 0; j < i && !seenBefore; ++j) seenBefore = colours[j] == colours[i];
    if (!seenBefore && copies == 1) return colours[i];
  }
  return CLR_WHITE;
}

BYTE firstNeighbourWith(BYTE region, LONG colour) {
  for (const BYTE* k = neighbours[region]; *k != 0; ++k) {
    if (regionColour[*k] == colour) return *k;
  }
  return 0;
}

// Paints N cyan and then in the first colour none of its neighbours holds.
void recolour(BYTE region) {
  paintRegion(region, palette[unresolvedIndex]);
  paintRegion(region, palette[firstFreeColour(region, 1)]);
}

// The map colour held by the fewest neighbours (two at least, or it would be
// unique); of equal counts the one met first in list order.
LONG leastHeldColour(BYTE region) {
  LONG chosen = CLR_WHITE;
  int fewest = 256;
  for (const BYTE* k = neighbours[region]; *k != 0; ++k) {
    const LONG colour = regionColour[*k];
    if (colour == palette[unresolvedIndex]) continue;
    int copies = 0;
    for (const BYTE* j = neighbours[region]; *j != 0; ++j) copies += regionColour[*j] == colour;
    if (copies < fewest) {
      fewest = copies;
      chosen = colour;
    }
  }
  return chosen;
}

// No neighbour colour is unique. R takes a colour free around it if there is one;
// otherwise the colour its fewest neighbours hold, and each of those is recoloured
// as a displaced neighbour is. Every adjacent pair of equal colour stays cyan.
BYTE repairWithoutUniqueColour(BYTE region) {
  const int free = firstFreeColour(region, 1);
  if (free != unresolvedIndex) {
    paintRegion(region, palette[free]);
    return region;
  }
  const LONG colour = leastHeldColour(region);
  if (colour == CLR_WHITE) return region;
  BYTE displaced[256];
  int count = 0;
  for (const BYTE* k = neighbours[region]; *k != 0; ++k) {
    if (regionColour[*k] == colour) displaced[count++] = *k;
  }
  for (int i = 0; i < count; ++i) moveToEnd(neighbours[region], displaced[i]);
  paintRegion(region, colour);
  BYTE result = displaced[0];
  bool unresolvedFound = false;
  for (int i = 0; i < count; ++i) {
    recolour(displaced[i]);
    if (!unresolvedFound && regionColour[displaced[i]] == palette[unresolvedIndex]) {
      result = displaced[i];
      unresolvedFound = true;
    }
  }
  return result;
}

void appendRepair(char* recent, char* earlier, BYTE region) {
  size_t n = std::strlen(recent);
  recent[n++] = static_cast<char>(region);
  recent[n] = 0;
  if (n < 11) return;
  size_t m = std::strlen(earlier);
  earlier[m++] = recent[0];
  earlier[m] = 0;
  std::memmove(recent, recent + 1, n);
  if (m == 251) std::memmove(earlier, earlier + 1, m);
}

LONG lowestUnresolved() {
  for (LONG r = 1; r <= siteCount; ++r) {
    if (regionColour[r] == palette[unresolvedIndex]) return r;
  }
  return 0;
}

}  // namespace

BYTE repairRegion(BYTE region) {
  const LONG colour = uniqueNeighbourColour(region);
  if (colour == CLR_WHITE) return repairWithoutUniqueColour(region);
  const BYTE n = firstNeighbourWith(region, colour);
  moveToEnd(neighbours[region], n);
  paintRegion(region, colour);
  recolour(n);
  return n;
}

SearchCounts searchColouring() {
  SearchCounts counts;
  char startMarks[258];
  startMarks[0] = '0';
  for (LONG r = 1; r <= siteCount; ++r) startMarks[r] = r == 1 ? '0' : 'a';
  startMarks[siteCount + 1] = 0;
  char recent[16] = {};
  char earlier[256] = {};
  ULONG stretch = 0;
  for (;;) {
    const LONG r = lowestUnresolved();
    if (r == 0) {
      counts.end = SearchEnd::coloured;
      return counts;
    }
    if (frame::stopRequested()) {
      counts.end = SearchEnd::stopped;
      return counts;
    }
    const BYTE v = repairRegion(static_cast<BYTE>(r));
    ++counts.repairs;
    if (repairMade != nullptr) repairMade(static_cast<BYTE>(r), v);
    if (++stretch > counts.longestStretch) counts.longestStretch = stretch;
    appendRepair(recent, earlier, v);
    if (stretch < stretchLimit && std::strstr(earlier, recent) == nullptr) continue;

    char* unused = std::strchr(startMarks, 'a');
    if (unused == nullptr) {
      counts.end = SearchEnd::gaveUp;
      return counts;
    }
    const LONG restart = startMarks[v] == 'a' ? v : unused - startMarks;
    startMarks[restart] = '0';
    firstColouring(static_cast<BYTE>(restart));
    ++counts.restarts;
    recent[0] = 0;
    earlier[0] = 0;
    stretch = 0;
  }
}

}  // namespace tessmap
