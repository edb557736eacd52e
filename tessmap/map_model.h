// The map state shared by every phase of a map cycle. Only the drawing thread
// touches it. Sites and corners are numbered from 1; element 0 stands for none.
#pragma once

#include "dormivue/platform.h"

namespace tessmap {

// Random sites 1..siteCount, then the four frame sites below, right, above, left.
extern LONG siteCount;
extern LONG totalSiteCount;
extern LONG vertexCount;
// 4 - speed: every pause grows linearly with it.
extern LONG slowness;
// How far outside the screen the frame sites stand; also the largest circumradius.
extern LONG frameReach;

extern POINTL* sites;       // totalSiteCount + 1
extern POINTL* vertices;    // 2 * totalSiteCount
extern BYTE** neighbours;   // zero-terminated site lists
extern BYTE** outlines;     // zero-terminated corner lists
extern LONG* regionColour;  // -1 while unpainted
extern ULONG listBytes;     // capacity of each list, terminator included

// First in, first out queue of directed site pairs, held in a ring so that taking a
// pair costs nothing and its capacity does not depend on how the queue drains.
struct EdgeQueue {
  BYTE* bytes = nullptr;  // two bytes per pair
  ULONG capacity = 0;     // pairs
  ULONG head = 0;         // pair index of the front
  ULONG count = 0;        // pairs held
  ULONG peak = 0;         // most pairs held at once since the last clear
  ULONG appended = 0;     // pairs appended since the last clear
  ULONG dropped = 0;      // pairs refused for want of room; stays 0 for real maps
};
extern EdgeQueue edgeQueue;

// Clamps a stored point count to what one-byte site and corner numbers allow.
LONG clampPoints(LONG points);
// 4 - speed, limited so that no pause overflows or grows without bound.
LONG slownessFor(LONG speed);
// Allocates every table for `points` random sites; on a failure requests the stop
// and goes on with the remaining allocations, as the cycle then never starts.
void allocateMap(LONG points);
void releaseMap();

// One-byte list operations; an append to a full list is refused.
ULONG listLength(const BYTE* list);
bool listHolds(const BYTE* list, BYTE number);
void appendToList(BYTE* list, BYTE number);
void removeFromList(BYTE* list, BYTE number);  // first occurrence

void clearQueue();
void appendPair(BYTE a, BYTE b);
bool takePair(BYTE& a, BYTE& b);  // false when empty

// The wait of the animation: 10 ms steps, each after a test of the stop flag.
void pauseUnlessStopped(LONG milliseconds);

}  // namespace tessmap
