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
DV_API uint64_t elapsedMicros();  // since the clock started (virtual or real)

}  // namespace dv
