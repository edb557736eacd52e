/*
 * Scans the build's module table in order and returns the first exact match's description.
 */
#include "module_descriptions.h"

#include "built_modules.h"

namespace host {

std::string moduleDescription(const std::string& name) {
  for (const BuiltModule& module : builtModules) {
    if (module.name == name) return module.description;
  }
  return {};
}

}  // namespace host
