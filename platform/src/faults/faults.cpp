/*
 * Keeps one countdown per kind of fault under a single mutex and tells each asking service whether
 * to fail.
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
  std::array<Pending, 6> pending{};
};

FaultTable& table() {
  // Never destroyed: a platform thread may still use it while the process exits.
  static auto* instance = new FaultTable;
  return *instance;
}

}  // namespace

void injectFault(Fault fault, int count, int skip) {
  auto& t = table();
  std::lock_guard guard(t.lock);
  // Replaces whatever was still pending for this kind; nothing adds up.
  t.pending[static_cast<size_t>(fault)] = Pending{skip, count};
}

void clearFaults() {
  auto& t = table();
  std::lock_guard guard(t.lock);
  t.pending.fill(Pending{});
}

bool faults::takeFault(Fault fault) {
  auto& t = table();
  std::lock_guard guard(t.lock);
  auto& p = t.pending[static_cast<size_t>(fault)];
  if (p.count <= 0) return false;
  // Skips are used up first: skip 2 and count 1 give false, false, true, then false.
  if (p.skip > 0) {
    --p.skip;
    return false;
  }
  --p.count;
  return true;
}

}  // namespace dv
