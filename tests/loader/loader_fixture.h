// The loader tests' module folder on the module path, and helpers to reach the module.
#pragma once

#include <dlfcn.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "dormivue/host/modules.h"
#include "dormivue/inspect.h"
#include "dormivue/platform.h"
#include "test_module.h"

inline const std::string testModuleDir = DV_TEST_MODULE_DIR;

inline std::string testModuleFile(const char* name) {
  return testModuleDir + "/" + name + ".so";
}

// Whether the dynamic linker still has the library mapped.
inline bool isMapped(const std::string& file) {
  // RTLD_NOLOAD gives a handle just when the library is already loaded, but that handle counts as
  // a reference; without the dlclose below, the check itself would keep the library mapped.
  void* handle = dlopen(file.c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (handle == nullptr) return false;
  dlclose(handle);
  return true;
}

class LoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dv::clearFaults();
    // The first folder does not exist, so a load by plain name must get past a missing entry to
    // the second one.
    setenv("DORMIVUE_MODULE_PATH", ("/nonexistent/dormivue:" + testModuleDir).c_str(), 1);
  }

  HMODULE load(const char* name) {
    HMODULE module = 0;
    char failName[64];
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value; after a
    // failed load the test goes on with whatever handle is here.
    EXPECT_EQ(DosLoadModule(failName, sizeof failName, name, &module), NO_ERROR)
        << dv::loaderError();
    return module;
  }

  template <typename F>
  F proc(HMODULE module, ULONG ordinal) {
    PFN address = nullptr;
    EXPECT_EQ(DosQueryProcAddr(module, ordinal, nullptr, &address), NO_ERROR);
    // Nothing checks F against the export, so the caller must name the type that belongs to the
    // ordinal.
    return reinterpret_cast<F>(reinterpret_cast<void*>(address));
  }

  ULONG query(HMODULE module, ULONG what) { return proc<TestQuery>(module, ordinalQuery)(what); }
};
