// The host's side of the loader: where modules are searched for, and what a loaded
// module carries.
#pragma once

#include <string>
#include <vector>

#include "dormivue/module.h"
#include "dormivue/types.h"

namespace dv {

// Folders searched for NAME.so, in order: DORMIVUE_MODULE_PATH, the build tree's
// module folders (when running from it), the install folder.
DV_API std::vector<std::string> modulePath();
DV_API void setBuildTreeModuleDirs(const std::vector<std::string>& dirs);
DV_API std::string moduleFileName(HMODULE module);
DV_API std::string loaderError();  // why the last DosLoadModule failed
// A loaded module's dialog template; null when the module or the template is missing.
// It stays valid while the module stays loaded.
DV_API const DvDialog* findModuleDialog(HMODULE module, ULONG id);
// A loaded module's settings table; null when the module is missing or keeps no
// record. It stays valid while the module stays loaded.
DV_API const DvSettingsTable* findModuleSettings(HMODULE module);

}  // namespace dv
