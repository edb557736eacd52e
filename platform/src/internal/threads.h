// The thread table, as other services need it.
#pragma once

#include <functional>

#include "dormivue/types.h"

namespace dv::threads {

// The calling thread's platform identifier, 0 when unregistered.
TID current();
// Joins every ended thread whose start routine belongs to the module (the test says
// which addresses do); false when one of them is still alive.
bool reapModuleThreads(const std::function<bool(const void* startRoutine)>& belongsToModule);

}  // namespace dv::threads
