// The fault seam itself: faults of several kinds pending side by side, each taken only
// by the calls of its own kind, and withdrawn by a count of 0 or by clearFaults.
#include "dormivue/test_faults.h"
#include "loader_fixture.h"

namespace {

using FaultSeam = LoaderTest;

bool allocationFails() {
  PVOID block = nullptr;
  if (DosAllocMem(&block, 16, fALLOC) != NO_ERROR) return true;
  DosFreeMem(block);
  return false;
}

TEST_F(FaultSeam, EachKindIsTakenByItsOwnCallsOnly) {
  const HMODULE module = load("dvtestmod");
  char title[32];
  const auto stringFails = [&] { return WinLoadString(0, module, 1, 32, title) == 0; };

  dv::injectFault(dv::Fault::allocation, 2);
  dv::injectFault(dv::Fault::stringLoad, 1, 1);
  dv::injectFault(dv::Fault::windowCreate);
  EXPECT_FALSE(stringFails()) << "skipped";
  EXPECT_TRUE(allocationFails());
  EXPECT_TRUE(stringFails());
  EXPECT_TRUE(allocationFails());
  EXPECT_FALSE(stringFails()) << "used up";
  EXPECT_FALSE(allocationFails()) << "used up";

  dv::injectFault(dv::Fault::allocation, 1);
  dv::injectFault(dv::Fault::allocation, 0);
  EXPECT_FALSE(allocationFails()) << "withdrawn";
  dv::injectFault(dv::Fault::allocation, 1);
  dv::injectFault(dv::Fault::stringLoad, 1);
  dv::clearFaults();
  EXPECT_FALSE(allocationFails()) << "cleared";
  EXPECT_FALSE(stringFails()) << "cleared";
  DosFreeModule(module);
}

}  // namespace
