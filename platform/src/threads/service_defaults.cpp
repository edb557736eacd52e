// Weak stand-ins for reset hooks of services that other parts of the platform define;
// the real definitions replace them at link time.
#include "internal/reset.h"

namespace dv::gpi {
__attribute__((weak)) void resetAll() {}
}  // namespace dv::gpi
