// Injected failures, consumed by the services that can fail.
#pragma once

#include "dormivue/inspect.h"

namespace dv::faults {

// True when this call of that kind is to fail (and counts it).
bool takeFault(Fault fault);

}  // namespace dv::faults
