// Fixed-size memory blocks, committed and zero-filled at allocation. The platform
// keeps the blocks it handed out so that freeing a stray pointer is refused.
#include <cstdlib>
#include <mutex>
#include <unordered_set>

#include "dormivue/dos.h"
#include "internal/faults.h"
#include "internal/scheduler.h"

namespace dv::memory {
namespace {

struct BlockTable {
  std::mutex lock;
  std::unordered_set<void*> blocks;
};

BlockTable& blockTable() {
  // Never destroyed: a platform thread may still use it while the process exits.
  static auto* instance = new BlockTable;
  return *instance;
}

}  // namespace
}  // namespace dv::memory

using namespace dv;

APIRET DosAllocMem(PPVOID base, ULONG size, ULONG) {
  sched::enterCall("DosAllocMem");
  if (base == nullptr || size == 0) return ERROR_INVALID_PARAMETER;
  *base = nullptr;
  if (faults::takeFault(Fault::allocation)) return ERROR_NOT_ENOUGH_MEMORY;
  void* block = std::calloc(1, size);
  if (block == nullptr) return ERROR_NOT_ENOUGH_MEMORY;
  auto& t = memory::blockTable();
  std::lock_guard guard(t.lock);
  t.blocks.insert(block);
  *base = block;
  return NO_ERROR;
}

APIRET DosFreeMem(PVOID base) {
  sched::enterCall("DosFreeMem");
  {
    auto& t = memory::blockTable();
    std::lock_guard guard(t.lock);
    if (base == nullptr || t.blocks.erase(base) == 0) return ERROR_INVALID_PARAMETER;
  }
  std::free(base);
  return NO_ERROR;
}
