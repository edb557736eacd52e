// Temporary real-time stand-in for the scheduler, so that other services build and
// run before the clock and thread services land. Replaced by platform/src/clock.
#include <chrono>

#include "internal/scheduler.h"
#include "internal/threads.h"

namespace dv::sched {
namespace {
const auto startTime = std::chrono::steady_clock::now();
}
void enterCall(const char*) {}
uint64_t nowMicros() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                   std::chrono::steady_clock::now() - startTime)
                                   .count());
}
bool isVirtual() { return false; }
}  // namespace dv::sched

namespace dv::threads {
TID current() { return 1; }
}  // namespace dv::threads
