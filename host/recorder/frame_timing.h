// When recorded frames are shown. GIF delays are whole centiseconds: each frame's
// delay is the difference of rounded start times, so the rounding errors never add up.
#pragma once

#include <cstdint>

namespace host {

// Microseconds from t0 to the deadline of frame k.
uint64_t frameDeadlineMicros(uint64_t frame, uint32_t fps);
// Centiseconds from t0 to the moment frame k is shown, rounded to the nearest.
uint64_t frameStartCentis(uint64_t frame, uint32_t fps);

}  // namespace host
