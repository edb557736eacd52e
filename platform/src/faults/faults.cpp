/*
 * Keeps, for each fault kind, how many calls to let pass and how many after that to fail. A test
 * arms a kind through injectFault; takeFault in the header tests the kind's bit without locking
 * and comes here only when it is set. Counts and bits change together under one lock.
 */
#include "internal/faults.h"

#include <array>
#include <mutex>

namespace dv {
namespace {

struct Pending {
  int skip = 0;
  int count = 0;
};

struct FaultTable {
  std::mutex lock;
  std::array<Pending, static_cast<size_t>(Fault::kindCount)> pending{};
};

FaultTable& table() {
  // Never destroyed: a platform thread may still use it while the process exits.
  static auto* instance = new FaultTable;
  return *instance;
}

uint32_t bitOf(Fault fault) {
  return 1u << static_cast<unsigned>(fault);
}

bool known(Fault fault) {
  return static_cast<unsigned>(fault) < static_cast<unsigned>(Fault::kindCount);
}

}  // namespace

std::atomic<uint32_t> faults::pendingKinds{0};

void injectFault(Fault fault, int count, int skip) {
  if (!known(fault)) return;
  auto& t = table();
  std::lock_guard guard(t.lock);
  t.pending[static_cast<size_t>(fault)] = Pending{skip, count};
  if (count > 0) {
    faults::pendingKinds.fetch_or(bitOf(fault), std::memory_order_relaxed);
  } else {
    faults::pendingKinds.fetch_and(~bitOf(fault), std::memory_order_relaxed);
  }
}

void clearFaults() {
  auto& t = table();
  std::lock_guard guard(t.lock);
  t.pending.fill(Pending{});
  faults::pendingKinds.store(0, std::memory_order_relaxed);
}

bool faults::takePendingFault(Fault fault) {
  auto& t = table();
  std::lock_guard guard(t.lock);
  auto& p = t.pending[static_cast<size_t>(fault)];
  if (p.count <= 0) return false;
  // Skips are used up before failures: with skip 2 and count 1, two calls pass, the third fails
  // and clears the bit.
  if (p.skip > 0) {
    --p.skip;
    return false;
  }
  if (--p.count == 0) pendingKinds.fetch_and(~bitOf(fault), std::memory_order_relaxed);
  return true;
}

}  // namespace dv
