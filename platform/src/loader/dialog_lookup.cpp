// The host's and the tests' look at a module's dialog templates.
#include "dormivue/inspect.h"
#include "internal/resources.h"

namespace dv {

const DvDialog* findModuleDialog(HMODULE module, ULONG id) {
  return resources::findDialog(module, id);
}

}  // namespace dv
