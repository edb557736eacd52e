// The tests' side of the platform, beyond what the host uses: reset it, inspect
// threads, priorities, pels and lights; its fault seam (dormivue/test_faults.h) comes
// with it. None of these calls costs virtual time, and none is a switch point of the
// virtual scheduler.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dormivue/host/lights.h"
#include "dormivue/test_faults.h"
#include "dormivue/types.h"

namespace dv {

// ---- clock and threads -------------------------------------------------------
DV_API uint32_t virtualStartTime();
DV_API void setCallCostMicros(uint32_t micros);  // default 20
DV_API uint32_t callCostMicros();
// Forget threads, clock, journal, faults, screen contents and keyboard timeline.
// Allowed only while the caller is the only registered platform thread.
DV_API bool resetPlatform();
// Record priorities without applying them to Linux, even where that would be allowed.
DV_API void setPrioritiesRecordOnly(bool recordOnly);
// Makes the calling OS thread a platform thread (the first caller of any platform
// service is registered automatically in real time).
DV_API TID registerCurrentThread(const char* name);
DV_API TID currentThreadId();  // 0 for an unregistered thread

struct ThreadPriority {
  uint32_t priorityClass = 2;  // PRTYC_REGULAR
  int32_t level = 0;           // 0..31
  bool applied = false;        // whether Linux was asked to follow it
};
DV_API bool queryThreadPriority(TID tid, ThreadPriority& out);
DV_API std::vector<TID> liveThreads();  // registered threads that have not ended

// Told of every DosSleep as it returns (times from elapsedMicros), on the sleeping
// thread: frame counts for benchmarks that must not pay for a journal. One observer
// at a time; nullptr stops it.
using SleepObserver = void (*)(TID tid, ULONG milliseconds, uint64_t enteredMicros,
                               uint64_t returnedMicros);
DV_API void setSleepObserver(SleepObserver observer);

// ---- screen and lights -------------------------------------------------------
DV_API std::string desktopName();
DV_API uint32_t readPixel(int32_t x, int32_t y);  // platform coordinates, y up
DV_API std::string keyboardBackendName();
// The simulated lights' state before any change; also empties the timeline, which
// starts again from this state.
DV_API void setSimulatedLights(const LightState& lights);

// ---- profile -----------------------------------------------------------------
// The last profile problem reported (a damaged file, say), as given to the message
// sink; empty when none since the last setProfilePath.
DV_API std::string profileProblem();

}  // namespace dv
