// Weak stand-ins for services that other parts of the platform define; the real
// definitions replace them at link time.
#include <string>

#include "dormivue/inspect.h"
#include "internal/reset.h"
#include "internal/windows.h"

namespace dv {
namespace gpi {
__attribute__((weak)) void resetAll() {}
}  // namespace gpi
namespace windows {
__attribute__((weak)) void resetAll() {}
__attribute__((weak)) HMQ queueOf(HWND) {
  return 0;
}
}  // namespace windows
namespace keyboard {
__attribute__((weak)) void resetAll() {}
}  // namespace keyboard

__attribute__((weak)) int32_t screenWidth() {
  return 0;
}
__attribute__((weak)) int32_t screenHeight() {
  return 0;
}
__attribute__((weak)) std::string desktopName() {
  return {};
}
}  // namespace dv
