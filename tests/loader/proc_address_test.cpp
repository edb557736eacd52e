// DosQueryProcAddr: ordinals and names, and what it refuses.
#include <cstring>

#include "loader_fixture.h"

namespace {

using ProcAddress = LoaderTest;

TEST_F(ProcAddress, OrdinalsAndNamesReachTheSameExports) {
  const HMODULE module = load("dvtestmod");
  PFN version = nullptr;
  ASSERT_EQ(DosQueryProcAddr(module, ordinalVersion, nullptr, &version), NO_ERROR);
  // This export is data: the address is read through a pointer, not called.
  EXPECT_EQ(*reinterpret_cast<const ULONG*>(version), testModuleVersion);

  struct Case {
    ULONG ordinal;
    const char* name;
  };
  const Case cases[] = {
      {ordinalVersion, "TEST_VERSION"},
      {ordinalQuery, "TEST_QUERY"},
      {ordinalWatchInit, "watchInit"},  // in the export table only, not a dynamic symbol
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PFN byOrdinal = nullptr;
    PFN byName = nullptr;
    // A non-zero ordinal decides alone: "ignored" is no export, and the call still succeeds.
    // Ordinal 0 below makes the name count.
    EXPECT_EQ(DosQueryProcAddr(module, c.ordinal, "ignored", &byOrdinal), NO_ERROR);
    EXPECT_EQ(DosQueryProcAddr(module, 0, c.name, &byName), NO_ERROR);
    EXPECT_NE(byOrdinal, nullptr);
    EXPECT_EQ(byOrdinal, byName);
  }
  // Calling through the address shows that it leads into this loaded copy, which knows its own
  // handle.
  EXPECT_EQ(proc<TestQuery>(module, ordinalQuery)(queryOwnHandle), module);
  DosFreeModule(module);
}

TEST_F(ProcAddress, RefusesWhatTheModuleDoesNotExport) {
  const HMODULE module = load("dvtestmod");
  struct Case {
    HMODULE module;
    ULONG ordinal;
    const char* name;
    APIRET expected;
  };
  // With ordinal 0 the lookup is by name, so a null name is a missing export and not a bad
  // parameter. A plain dlsym on the library would also search its dependencies and find printf;
  // the lookup must stay within the module's own exports.
  const Case cases[] = {
      {module, 99, nullptr, ERROR_INVALID_ORDINAL},
      {module, 0, "noSuchExport", ERROR_PROC_NOT_FOUND},
      {module, 0, "initRoutine", ERROR_PROC_NOT_FOUND},       // hidden inside the module
      {module, 0, "DvRegisterModule", ERROR_PROC_NOT_FOUND},  // a dependency's symbol
      {module, 0, "printf", ERROR_PROC_NOT_FOUND},
      {module, 0, nullptr, ERROR_PROC_NOT_FOUND},
      {0, ordinalQuery, nullptr, ERROR_INVALID_HANDLE},
      {4242, 0, "TEST_QUERY", ERROR_INVALID_HANDLE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ordinal << " " << (c.name ? c.name : "(null)"));
    // Starts as a real address, so a null afterwards shows that the refusal cleared it.
    PFN address = reinterpret_cast<PFN>(reinterpret_cast<void*>(&std::strlen));
    EXPECT_EQ(DosQueryProcAddr(c.module, c.ordinal, c.name, &address), c.expected);
    EXPECT_EQ(address, nullptr);
  }
  EXPECT_EQ(DosQueryProcAddr(module, ordinalQuery, nullptr, nullptr), ERROR_INVALID_PARAMETER);
  DosFreeModule(module);
}

}  // namespace
