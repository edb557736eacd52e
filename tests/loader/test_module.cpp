// A small module for the loader tests, built in three variants: a sound module, one
// whose init routine refuses (DV_TEST_INIT_FAILS), and a library that registers no
// descriptor at all (DV_TEST_NO_DESCRIPTOR).
#include <atomic>

#include "dormivue/platform.h"
#include "test_module.h"

namespace {

// These live in the library's image, so they return to their initial values when it is unmapped
// and loaded again. The tests rely on that to tell a fresh load from a second reference.
ULONG attachCount = 0;
ULONG callCount = 0;
HMODULE ownHandle = 0;
void (*initObserver)(HMODULE, ULONG) = nullptr;
// Atomic because one thread sets it while the worker polls it.
std::atomic<bool> workerStop{false};

[[maybe_unused]] ULONG initRoutine(HMODULE module, ULONG flag) {
  if (flag == 0) {
    ++attachCount;
    ownHandle = module;
  }
  if (initObserver != nullptr) initObserver(module, flag);
#ifdef DV_TEST_INIT_FAILS
  return 0;
#else
  // Zero means refusal; flags other than 0 and 1 are refused too.
  return flag <= 1 ? 1 : 0;
#endif
}

[[maybe_unused]] void watchInit(void (*observer)(HMODULE, ULONG)) {
  initObserver = observer;
}

void worker(ULONG) {
  while (!workerStop.load()) DosSleep(1);
}

[[maybe_unused]] TID startWorker() {
  // Must precede the thread's creation: a flag left true by an earlier stop would end the new
  // worker at once.
  workerStop = false;
  TID tid = 0;
  return DosCreateThread(&tid, worker, 0, STACK_COMMITTED, 65536) == NO_ERROR ? tid : 0;
}

[[maybe_unused]] void stopWorker() {
  // Only signals; the caller waits for the thread itself.
  workerStop = true;
}

}  // namespace

extern "C" {
DV_API ULONG TEST_VERSION = testModuleVersion;

DV_API ULONG TEST_QUERY(ULONG what) {
  // Counted before the switch, so unknown queries count and queryCallCount includes itself.
  ++callCount;
  switch (what) {
    case queryAttachCount:
      return attachCount;
    case queryCallCount:
      return callCount;
    case queryOwnHandle:
      return ownHandle;
    default:
      return 0;
  }
}
}

#ifndef DV_TEST_NO_DESCRIPTOR
namespace {

const DvExport exports[] = {
    {ordinalVersion, "TEST_VERSION", &TEST_VERSION},
    {ordinalQuery, "TEST_QUERY", reinterpret_cast<void*>(&TEST_QUERY)},
    {ordinalWatchInit, "watchInit", reinterpret_cast<void*>(&watchInit)},
    {ordinalStartWorker, "startWorker", reinterpret_cast<void*>(&startWorker)},
    {ordinalStopWorker, "stopWorker", reinterpret_cast<void*>(&stopWorker)},
};

const DvString strings[] = {
    {1, "Testmod"},
    {2, "A longer line of text"},
    {3, ""},
};

const DvDialogItem dialogItems[] = {
    {"WC_FRAME", 0, 3000, 0, 0, 100, 50, "Test dialog", 0xFFFFFFFFu},
};
const DvDialog dialogs[] = {{3000, dialogItems, 1, nullptr, 0}};

const DvIconImage iconImages[] = {{2, 2, 0, 0, "F00F"}};
const DvIcon icons[] = {{1, iconImages, 1}};

// The counts are written by hand and must follow the arrays: five exports, three strings, one
// dialog, one icon.
const DvModuleDescriptor descriptor = {
    exports, 5, strings, 3, dialogs, 1, icons, 1, initRoutine, nullptr,
};

// Runs while the library is being loaded, so the descriptor is registered before dlopen returns.
__attribute__((constructor)) void registerModule() {
  DvRegisterModule(&descriptor);
}

}  // namespace
#endif
