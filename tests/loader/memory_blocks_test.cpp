// DosAllocMem and DosFreeMem.
#include <algorithm>

#include "loader_fixture.h"

namespace {

TEST(MemoryBlocks, AllocatesZeroFilledBlocksAndFreesEachOnce) {
  PVOID block = nullptr;
  ASSERT_EQ(DosAllocMem(&block, 4096, fALLOC), NO_ERROR);
  ASSERT_NE(block, nullptr);
  auto* bytes = static_cast<unsigned char*>(block);
  // The whole block must read as zero; the write to its last byte then shows that all 4096 bytes
  // are usable.
  EXPECT_TRUE(std::all_of(bytes, bytes + 4096, [](unsigned char b) { return b == 0; }));
  bytes[4095] = 1;
  EXPECT_EQ(DosFreeMem(block), NO_ERROR);
  EXPECT_EQ(DosFreeMem(block), ERROR_INVALID_PARAMETER) << "freed twice";
  // An address that DosAllocMem did not hand out is refused with a code, like a block already
  // freed.
  int onTheStack = 0;
  EXPECT_EQ(DosFreeMem(&onTheStack), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(DosFreeMem(nullptr), ERROR_INVALID_PARAMETER);
}

TEST(MemoryBlocks, RefusesBadArgumentsAndReportsAnInjectedShortage) {
  // Starts as a non-null pointer, so the null check below shows that a failed call cleared it.
  PVOID block = &block;
  EXPECT_EQ(DosAllocMem(&block, 0, fALLOC), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(DosAllocMem(nullptr, 16, fALLOC), ERROR_INVALID_PARAMETER);

  // Without counts the fault hits just the next allocation.
  dv::injectFault(dv::Fault::allocation);
  EXPECT_EQ(DosAllocMem(&block, 16, fALLOC), ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_EQ(block, nullptr);
  ASSERT_EQ(DosAllocMem(&block, 16, fALLOC), NO_ERROR) << "the fault was used up";
  EXPECT_EQ(DosFreeMem(block), NO_ERROR);
}

}  // namespace
