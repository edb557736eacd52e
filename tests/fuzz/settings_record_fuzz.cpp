// Each module started on a stored settings record of any length and content: it runs
// a few virtual seconds and stops within its bound, with no crash and no endless sleep.
// The first byte picks the module and pacing; the rest is the record.
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "built_modules.h"
#include "dormivue/host/clock.h"
#include "dormivue/host/modules.h"
#include "dormivue/host/profile.h"
#include "dormivue/host/screen.h"
#include "dormivue/inspect.h"
#include "dormivue/platform.h"
#include "dormivue/saver_protocol.h"
#include "scratch_folder.h"

namespace {

constexpr const char* profileApp = "Dormivue";
constexpr ULONG runMillis = 2000;
// The slowest stop waits out a 100 ms pacing sleep and a drawing thread's frame.
constexpr uint64_t stopBoundMicros = 1000 * 1000;

[[noreturn]] void fail(const char* module, const char* what) {
  fuzzFinding((std::string(module) + ": " + what).c_str());
}

struct LoadedModule {
  HMODULE handle = 0;
  PFNSAVERPROC proc = nullptr;
};

LoadedModule loadModule(const char* name) {
  LoadedModule module;
  char failName[64];
  if (DosLoadModule(failName, sizeof failName, name, &module.handle) != NO_ERROR) {
    fail(name, dv::loaderError().c_str());
  }
  PFN address = nullptr;
  if (DosQueryProcAddr(module.handle, SAVER_PROC_ORDINAL, nullptr, &address) != NO_ERROR) {
    fail(name, "no SAVER_PROC");
  }
  module.proc = reinterpret_cast<PFNSAVERPROC>(reinterpret_cast<void*>(address));
  return module;
}

void freeModule(const char* name, LoadedModule& module) {
  if (DosFreeModule(module.handle) != NO_ERROR) fail(name, "DosFreeModule refused");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("DORMIVUE_MODULE_PATH", DV_MODULE_DIR, 1);
  dv::setClockMode(dv::ClockMode::virtualTime);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const char* name = host::builtModules[data[0] % std::size(host::builtModules)].name;
  ULONG pacing = (data[0] >> 2) & 1;
  if (!dv::resetPlatform()) fail(name, "the platform did not reset");
  dv::setVirtualStartTime(1000);
  std::filesystem::remove(scratchFolder() / "profile.db");
  dv::setProfilePath((scratchFolder() / "profile.db").string());
  dv::setScreenSize(320, 240);
  const HAB anchorBlock = WinInitialize(0);
  const HMQ queue = WinCreateMsgQueue(anchorBlock, 0);

  // The first load stores the defaults under the title; the record then replaces them.
  LoadedModule module = loadModule(name);
  char title[32] = {};
  module.proc(SAVER_QUERY_NAME, anchorBlock, HWND_DESKTOP, profileApp, title);
  freeModule(name, module);
  if (PrfWriteProfileData(HINI_USERPROFILE, profileApp, title, const_cast<uint8_t*>(data + 1),
                          static_cast<ULONG>(size - 1)) == 0) {
    fail(name, "the record could not be stored");
  }

  module = loadModule(name);
  if (module.proc(SAVER_START, anchorBlock, HWND_DESKTOP, profileApp, &pacing) != 0) {
    DosSleep(runMillis);
    const uint64_t stopAt = dv::elapsedMicros();
    module.proc(SAVER_STOP, anchorBlock, HWND_DESKTOP, profileApp, nullptr);
    if (dv::elapsedMicros() - stopAt > stopBoundMicros) fail(name, "the stop took too long");
  }
  freeModule(name, module);
  WinDestroyMsgQueue(queue);
  WinTerminate(anchorBlock);
  dv::setProfilePath("");
  return 0;
}
