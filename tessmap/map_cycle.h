// The parts of the drawing thread, for tests that run them one at a time.
#pragma once

#include "dormivue/platform.h"

namespace tessmap {

LONG pauseAfterStep();
LONG pauseAfterColouring();
LONG pauseAfterMap();
// Reads the settings, seeds the generator and allocates the map.
void startMaps();
// One cycle: black screen, sites, triangulation, outlines, colouring, search.
void drawOneMap();
// Cycles until the stop flag is set.
void runMaps();
// The drawing thread: startMaps, runMaps, and the map released at the end.
void drawMaps(void*);

}  // namespace tessmap
