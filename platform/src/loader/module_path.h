// Finding a module's file.
#pragma once

#include <string>
#include <vector>

namespace dv::loader {

struct ModuleSearch {
  bool found = false;
  std::string path;                   // the file found, or the path given
  std::vector<std::string> searched;  // folders tried for a bare name
};

// A name with a slash is a file's path; any other name is NAME.so on the module path.
ModuleSearch findModuleFile(const std::string& name);

}  // namespace dv::loader
