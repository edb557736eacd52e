// Where the host looks for modules, and which module files it finds there.
#pragma once

#include <string>
#include <vector>

namespace host {

// Adds the build tree's module folder to the module path when this program runs
// from the build tree (installed, the platform finds its modules by itself).
void setUpModuleSearch();

struct ModuleFile {
  std::string name;  // the name DosLoadModule takes (file name without ".so")
  std::string path;
};

// Module files on the module path; a name found in an earlier folder hides later ones.
std::vector<ModuleFile> findModuleFiles();

}  // namespace host
