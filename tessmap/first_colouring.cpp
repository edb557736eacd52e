// The greedy first colouring: seeds in red, their neighbours in the first free of
// blue, yellow and dark green, cyan where none is free.
#include "map_model.h"
#include "map_phases.h"

namespace tessmap {

int firstFreeColour(BYTE region, int firstIndex) {
  for (int i = firstIndex; i <= 4; ++i) {
    bool held = false;
    for (const BYTE* n = neighbours[region]; *n != 0 && !held; ++n) {
      held = regionColour[*n] == palette[i];
    }
    if (!held) return i;
  }
  return unresolvedIndex;
}

void firstColouring(BYTE startRegion) {
  LONG seed = (startRegion == 0 || startRegion > siteCount) ? 1 : startRegion;
  for (LONG s = 1; s <= totalSiteCount; ++s) regionColour[s] = -1;
  while (seed != 0) {
    paintRegion(static_cast<BYTE>(seed), palette[1]);
    for (const BYTE* n = neighbours[seed]; *n != 0; ++n) {
      if (regionColour[*n] != -1) continue;
      paintRegion(*n, palette[firstFreeColour(*n, 2)]);
    }
    seed = 0;
    for (LONG r = 1; r <= siteCount && seed == 0; ++r) {
      if (regionColour[r] == -1) seed = r;
    }
  }
}

}  // namespace tessmap
