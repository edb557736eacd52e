#include "line_trail_steps.h"

namespace bounce {

LONG ringCapacity(LONG lineCount) {
  return frame::clampToField(lineCount, lineCountField);
}

bool rejectedLineColour(LONG colour) {
  return colour == CLR_BLACK || colour == CLR_BACKGROUND || colour == CLR_NEUTRAL ||
         colour == CLR_DARKGRAY;
}

LONG previousSlot(const LineTrail& trail) {
  return trail.slot == 0 ? trail.lineCount - 1 : trail.slot - 1;
}

void countLine(LineTrail& trail) {
  // A run shortened below the count while the saver runs never ends again; the
  // count must still not overflow.
  if (trail.runLength < INT32_MAX) ++trail.runLength;
}

void advanceSlot(LineTrail& trail) {
  if (++trail.slot == trail.lineCount) {
    trail.ringFull = true;
    trail.slot = 0;
  }
}

}  // namespace bounce
