// Astrevo's drawing thread: white stars that fly out of the middle of the screen.
#pragma once

namespace space {

void flyStars(void*);

}  // namespace space
