// The services' side of the fault seam: each call that a test can make fail asks
// takeFault first.
#pragma once

#include <atomic>
#include <cstdint>

#include "dormivue/test_faults.h"

namespace dv::faults {

static_assert(static_cast<unsigned>(Fault::kindCount) <= 32, "one bit a kind");

// A bit for each kind with faults pending; changed only under the table's lock.
extern std::atomic<uint32_t> pendingKinds;

// The kind's pending faults, counted under the lock.
bool takePendingFault(Fault fault);

// True when this call of that kind is to fail (and counts it). A call that a test
// has ordered after its injectFault sees the kind's bit.
inline bool takeFault(Fault fault) {
  const uint32_t bit = 1u << static_cast<unsigned>(fault);
  if ((pendingKinds.load(std::memory_order_relaxed) & bit) == 0) return false;
  return takePendingFault(fault);
}

}  // namespace dv::faults
