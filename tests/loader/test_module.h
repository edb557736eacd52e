// What the loader tests' module offers, by ordinal (and by name in its export table).
#pragma once

#include "dormivue/types.h"

enum TestModuleOrdinal : ULONG {
  ordinalVersion = 1,  // TEST_VERSION, a data word
  ordinalQuery = 2,    // TEST_QUERY
  ordinalWatchInit = 3,
  ordinalStartWorker = 4,
  ordinalStopWorker = 5,
};

enum TestModuleQuery : ULONG {
  queryAttachCount = 0,  // init routine calls with flag 0 in this copy of the library
  queryCallCount = 1,    // counts TEST_QUERY calls since the library was attached
  queryOwnHandle = 2,    // the handle the init routine was given
};

constexpr ULONG testModuleVersion = 0x00010002;

using TestQuery = ULONG (*)(ULONG what);
// The observer is called for every later init routine call, with its flag.
using TestWatchInit = void (*)(void (*observer)(HMODULE module, ULONG flag));
using TestStartWorker = TID (*)();  // a thread that runs until stopWorker; 0 when none
using TestStopWorker = void (*)();
