// The arithmetic of the line trail, apart from any drawing: the ring of lines, the
// moves and mirrors of its end points, and the colour runs.
#pragma once

#include <cstdint>

#include "dormivue/graphics.h"
#include "dormivue/types.h"
#include "settings_record.h"

namespace bounce {

constexpr LONG startVelocity = 11;
constexpr LONG maxLineCount = lineCountField.high;

struct Velocities {
  LONG startDx = startVelocity;
  LONG startDy = startVelocity;
  LONG endDx = startVelocity;
  LONG endDy = startVelocity;
};

// The ring's arrays belong to the caller (the drawing thread's stack).
struct LineTrail {
  LONG lineCount;
  POINTL* lineStarts;
  POINTL* lineEnds;
  Velocities velocity;
  LONG slot = 0;
  bool ringFull = false;
  bool firstLine = true;
  LONG lineColour = CLR_WHITE;
  LONG runLength = 0;
};

// A stored lineCount outside its table range comes only from a damaged record; it
// never sizes the ring.
LONG ringCapacity(LONG lineCount);

bool rejectedLineColour(LONG colour);

// One of the thirteen drawable colours, each equally likely. draw() yields
// non-negative pseudo-random values.
template <class Draw>
LONG pickLineColour(Draw&& draw) {
  for (;;) {
    const LONG colour = static_cast<LONG>(draw() % 17) - 2;
    if (!rejectedLineColour(colour)) return colour;
  }
}

// A component that went out mirrors back in; its velocity becomes (0 or 1) minus
// its old value.
template <class Draw>
void mirrorHigh(LONG& coordinate, LONG limit, LONG& velocity, Draw& draw) {
  if (coordinate < limit) return;
  coordinate = 2 * limit - coordinate;
  velocity = static_cast<LONG>(draw() % 2) - velocity;
}

template <class Draw>
void mirrorLow(LONG& coordinate, LONG& velocity, Draw& draw) {
  if (coordinate >= 0) return;
  coordinate = -coordinate;
  velocity = static_cast<LONG>(draw() % 2) - velocity;
}

// All four tests against the far edges come before the four against 0, so a point
// that the first mirror sends below 0 is mirrored again.
template <class Draw>
void mirrorAtEdges(POINTL& start, POINTL& end, Velocities& v, LONG width, LONG height,
                   Draw&& draw) {
  mirrorHigh(start.x, width, v.startDx, draw);
  mirrorHigh(start.y, height, v.startDy, draw);
  mirrorHigh(end.x, width, v.endDx, draw);
  mirrorHigh(end.y, height, v.endDy, draw);
  mirrorLow(start.x, v.startDx, draw);
  mirrorLow(start.y, v.startDy, draw);
  mirrorLow(end.x, v.endDx, draw);
  mirrorLow(end.y, v.endDy, draw);
}

LONG previousSlot(const LineTrail& trail);

// The new line of the current slot: the first at random, every later one the line
// before it moved by the velocities; then mirrored at the edges.
template <class Draw>
void placeNextLine(LineTrail& trail, LONG width, LONG height, Draw&& draw) {
  POINTL& start = trail.lineStarts[trail.slot];
  POINTL& end = trail.lineEnds[trail.slot];
  if (trail.firstLine) {
    start.x = static_cast<LONG>(draw() % width);
    start.y = static_cast<LONG>(draw() % height);
    end.x = static_cast<LONG>(draw() % width);
    end.y = static_cast<LONG>(draw() % height);
    trail.firstLine = false;
  } else {
    const LONG p = previousSlot(trail);
    start = {trail.lineStarts[p].x + trail.velocity.startDx,
             trail.lineStarts[p].y + trail.velocity.startDy};
    end = {trail.lineEnds[p].x + trail.velocity.endDx, trail.lineEnds[p].y + trail.velocity.endDy};
  }
  mirrorAtEdges(start, end, trail.velocity, width, height, draw);
}

void countLine(LineTrail& trail);

// The colour of the next line. Every colour serves exactly colourRun lines, counting
// from the very first line; the test is for equality.
template <class Draw>
LONG nextLineColour(LineTrail& trail, LONG colourRun, Draw&& draw) {
  if (trail.runLength == colourRun) {
    trail.lineColour = pickLineColour(draw);
    trail.runLength = 0;
  }
  countLine(trail);
  return trail.lineColour;
}

void advanceSlot(LineTrail& trail);

}  // namespace bounce
