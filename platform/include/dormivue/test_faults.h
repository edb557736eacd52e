// The platform's fault seam: a test makes the next calls of one kind fail, as a full
// disk, a damaged library or a lost keyboard would, to see what the caller does then.
// It stays in every build, the release one too, whose tests use it: while no fault of
// its kind is asked for, a hooked call pays one relaxed atomic load for it.
#pragma once

#include "dormivue/types.h"

namespace dv {

// One kind a line, each with the call that then fails.
enum class Fault {
  stringLoad,    // WinLoadString finds no string
  profileRead,   // PrfQueryProfileData reads nothing
  profileWrite,  // PrfWriteProfileData stores nothing
  windowCreate,  // WinCreateWindow makes no window
  keyboardRead,  // WinSetKeyboardStateTable reads no keyboard state
  allocation,    // DosAllocMem finds no memory
  kindCount      // not a fault: new kinds go above it
};

// The next `count` calls of that kind fail; `skip` calls succeed first. A count of 0
// or less withdraws the kind's faults.
DV_API void injectFault(Fault fault, int count = 1, int skip = 0);
DV_API void clearFaults();

}  // namespace dv
