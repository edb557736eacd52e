/*
 * Turns frame numbers into times with integers alone: at 30 fps, frames 1 to 3 start at 3, 7 and
 * 10 centiseconds.
 */
#include "recorder/frame_timing.h"

namespace host {

uint64_t frameDeadlineMicros(uint64_t frame, uint32_t fps) {
  return frame * 1'000'000 / fps;
}

uint64_t frameStartCentis(uint64_t frame, uint32_t fps) {
  return (frame * 100 + fps / 2) / fps;
}

}  // namespace host
