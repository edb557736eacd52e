// The host's and the tests' look at a module's dialog templates and settings table.
#include "dormivue/host/modules.h"
#include "dormivue/inspect.h"
#include "internal/resources.h"

namespace dv {

const DvDialog* findModuleDialog(HMODULE module, ULONG id) {
  return resources::findDialog(module, id);
}

const DvSettingsTable* findModuleSettings(HMODULE module) {
  return resources::findSettings(module);
}

}  // namespace dv
