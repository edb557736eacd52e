// Loading and freeing modules: the module path, failures, init routine and references.
#include <fstream>
#include <vector>

#include "dormivue/host/modules.h"
#include "loader_fixture.h"
#include "temporary_folder.h"

namespace {

using Load = LoaderTest;

TEST_F(Load, FindsAModuleByNameOnTheModulePathAndByPath) {
  const std::vector<std::string> path = dv::modulePath();
  ASSERT_GE(path.size(), 3u);
  // The first folder does not exist, so a load by name has to pass over it and go on to the
  // second.
  EXPECT_EQ(path[0], "/nonexistent/dormivue");
  EXPECT_EQ(path[1], testModuleDir);

  const HMODULE byName = load("dvtestmod");
  ASSERT_NE(byName, 0u);
  // Compares from the last slash on, which leaves the folder out.
  EXPECT_EQ(dv::moduleFileName(byName).substr(dv::moduleFileName(byName).rfind('/')),
            "/dvtestmod.so");
  // The module's own idea of its handle must match the one the loader returned.
  EXPECT_EQ(query(byName, queryOwnHandle), byName);
  EXPECT_EQ(DosFreeModule(byName), NO_ERROR);

  // Without the variable, a load by file name has to work with no help from the module path.
  unsetenv("DORMIVUE_MODULE_PATH");
  const HMODULE byPath = load(testModuleFile("dvtestmod").c_str());
  ASSERT_NE(byPath, 0u);
  EXPECT_EQ(DosFreeModule(byPath), NO_ERROR);
}

TEST_F(Load, BuildTreeFoldersFollowTheEnvironment) {
  unsetenv("DORMIVUE_MODULE_PATH");
  dv::setBuildTreeModuleDirs({"/nonexistent/build"});
  HMODULE module = 0;
  EXPECT_EQ(DosLoadModule(nullptr, 0, "dvtestmod", &module), ERROR_MOD_NOT_FOUND);
  // A new list replaces the old one. Had it been appended, the entry at index 1 would be
  // "/nonexistent/build" and not the test folder.
  dv::setBuildTreeModuleDirs({"/nonexistent/build", testModuleDir});
  const std::vector<std::string> path = dv::modulePath();
  ASSERT_EQ(path.size(), 3u);
  EXPECT_EQ(path[1], testModuleDir);
  module = load("dvtestmod");
  EXPECT_NE(module, 0u);
  DosFreeModule(module);
  // The list outlives this test, so it is emptied for the ones that follow.
  dv::setBuildTreeModuleDirs({});
}

TEST_F(Load, FailuresNameTheModuleAndSayWhy) {
  const dvtest::TemporaryFolder folder;
  const std::string garbage = folder.file("garbage.so");
  std::ofstream(garbage) << "not a shared library";
  const std::string badInit = testModuleFile("dvtestmod_badinit");
  struct Case {
    std::string name;
    APIRET expected;
    const char* inError;
  };
  // A bare name that is not found gives a different code from a missing file, and its error text
  // names a folder that was searched. The last two are libraries that the loader refuses for their
  // descriptor or init routine.
  const Case cases[] = {
      {"nosuchmodule", ERROR_MOD_NOT_FOUND, "/nonexistent/dormivue"},
      {"/nonexistent/dormivue/file.so", ERROR_FILE_NOT_FOUND, "/nonexistent/dormivue/file.so"},
      {garbage, ERROR_BAD_FORMAT, "not a shared object"},
      {"dvtestmod_nodesc", ERROR_BAD_FORMAT, "descriptor"},
      {"dvtestmod_badinit", ERROR_INIT_ROUTINE_FAILED, "init routine"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The handle and the buffer start with wrong values, so the checks show that a failure really
    // writes both.
    HMODULE module = 99;
    char failName[128] = "stale";
    EXPECT_EQ(DosLoadModule(failName, sizeof failName, c.name.c_str(), &module), c.expected);
    EXPECT_EQ(module, 0u);
    EXPECT_EQ(std::string(failName), c.name);
    EXPECT_NE(dv::loaderError().find(c.inError), std::string::npos) << dv::loaderError();
  }
  // A refusal that comes after the library was mapped has to unmap it again.
  EXPECT_FALSE(isMapped(badInit)) << "a refused module stays loaded";
  EXPECT_FALSE(isMapped(testModuleFile("dvtestmod_nodesc")));

  HMODULE module = load("dvtestmod");
  EXPECT_EQ(dv::loaderError(), "") << "a success clears the last failure";
  DosFreeModule(module);
}

TEST_F(Load, BadArgumentsAndShortFailNameBuffers) {
  HMODULE module = 0;
  EXPECT_EQ(DosLoadModule(nullptr, 0, nullptr, &module), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(DosLoadModule(nullptr, 0, "", &module), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(DosLoadModule(nullptr, 0, "dvtestmod", nullptr), ERROR_INVALID_PARAMETER);
  // Four bytes hold three characters and the terminator, so "nosuchmodule" is cut to "nos". The
  // short buffer does not change the error code.
  char failName[4];
  EXPECT_EQ(DosLoadModule(failName, sizeof failName, "nosuchmodule", &module), ERROR_MOD_NOT_FOUND);
  EXPECT_STREQ(failName, "nos");
  EXPECT_EQ(DosFreeModule(0), ERROR_INVALID_HANDLE);
  EXPECT_EQ(DosFreeModule(4242), ERROR_INVALID_HANDLE);
}

// Kept outside the test because the callback is a plain function and cannot capture; the test
// clears it before use.
std::vector<ULONG> initFlags;
void recordInit(HMODULE, ULONG flag) {
  initFlags.push_back(flag);
}

TEST_F(Load, InitRunsWithZeroAtTheFirstLoadAndOneAtTheLastFree) {
  const std::string file = testModuleFile("dvtestmod");
  initFlags.clear();
  const HMODULE first = load("dvtestmod");
  // The watcher can be set only once the module is loaded, so the first init call is not recorded
  // here; the attach count stands for it.
  proc<TestWatchInit>(first, ordinalWatchInit)(recordInit);
  // Loading by path finds the module already loaded by name: the handle is the same, and init does
  // not run again.
  const HMODULE second = load(file.c_str());
  EXPECT_EQ(second, first) << "the same file is the same module";
  EXPECT_EQ(query(first, queryAttachCount), 1u);

  // Two loads need two frees. The first only gives up a reference, so no init call is recorded.
  EXPECT_EQ(DosFreeModule(first), NO_ERROR);
  EXPECT_TRUE(initFlags.empty());
  EXPECT_EQ(query(first, queryAttachCount), 1u) << "still loaded after the first free";

  EXPECT_EQ(DosFreeModule(first), NO_ERROR);
  // Exactly one call, with flag 1, has come since the watcher was set.
  EXPECT_EQ(initFlags, std::vector<ULONG>{1});
  EXPECT_FALSE(isMapped(file)) << "the last free must unload the library";
  // The handle is dead after the last free and is refused like an unknown one.
  EXPECT_EQ(DosFreeModule(first), ERROR_INVALID_HANDLE);
}

TEST_F(Load, AModuleLoadedAgainStartsAfresh) {
  const HMODULE module = load("dvtestmod");
  // The counter includes the call that reads it: after three calls the fourth returns 4. A fresh
  // load must therefore answer 1.
  for (int i = 0; i < 3; ++i) query(module, queryCallCount);
  EXPECT_EQ(query(module, queryCallCount), 4u);
  ASSERT_EQ(DosFreeModule(module), NO_ERROR);

  const HMODULE again = load("dvtestmod");
  EXPECT_NE(again, 0u);
  EXPECT_EQ(query(again, queryCallCount), 1u) << "a static kept from the previous load";
  EXPECT_EQ(query(again, queryAttachCount), 1u);
  DosFreeModule(again);
}

TEST_F(Load, FreeIsRefusedWhileAThreadOfTheModuleRuns) {
  const HMODULE module = load("dvtestmod");
  TID worker = proc<TestStartWorker>(module, ordinalStartWorker)();
  ASSERT_NE(worker, 0u) << "the module's worker thread did not start";
  // The refused free must keep its reference, because unloading would take away code the worker is
  // still running.
  EXPECT_EQ(DosFreeModule(module), ERROR_BUSY);
  EXPECT_EQ(query(module, queryAttachCount), 1u) << "a refused free leaves the module loaded";
  proc<TestStopWorker>(module, ordinalStopWorker)();
  // The thread must have ended, not just been told to stop, before the free can succeed.
  EXPECT_EQ(DosWaitThread(&worker, DCWW_WAIT), NO_ERROR);
  EXPECT_EQ(DosFreeModule(module), NO_ERROR);
  EXPECT_FALSE(isMapped(testModuleFile("dvtestmod")));
}

}  // namespace
