// Caromel's drawing thread: a trail of thick lines that bounce off the screen edges.
#pragma once

namespace bounce {

void drawLineTrail(void*);

}  // namespace bounce
