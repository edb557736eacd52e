// The resources a loaded module carries in its descriptor. The pointers stay valid
// while the module stays loaded.
#pragma once

#include "dormivue/module.h"

namespace dv::resources {

const DvDialog* findDialog(HMODULE module, ULONG id);  // null when missing
const DvIcon* findIcon(HMODULE module, ULONG id);      // null when missing
const DvSettingsTable* findSettings(HMODULE module);   // null when the module keeps none

}  // namespace dv::resources
