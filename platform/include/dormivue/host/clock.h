// The host's control of the platform clock: real or virtual time. None of these calls
// costs virtual time, and none is a switch point of the virtual scheduler.
#pragma once

#include <cstdint>

#include "dormivue/types.h"

namespace dv {

enum class ClockMode { real, virtualTime };

// Mode switches are allowed only while the caller is the only registered platform
// thread; they return false otherwise.
DV_API bool setClockMode(ClockMode mode);
DV_API ClockMode clockMode();
DV_API void setVirtualStartTime(uint32_t milliseconds);  // WinGetCurrentTime at t = 0
// On the real clock: WinGetCurrentTime reads `milliseconds` at its first call and counts
// real time from that call on (earlier message times read the same), so that a module
// that seeds its figures from it draws the same ones on every run, however long its
// start took. Until the next mode switch or reset.
DV_API void setRealStartTime(uint32_t milliseconds);
DV_API uint64_t elapsedMicros();  // since the clock started (virtual or real)

}  // namespace dv
