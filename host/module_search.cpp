/*
 * Gathers the `.so` files of each module path folder into one list without repeated names.
 * setUpModuleSearch() has to run before findModuleFiles(), which reads the path that it may
 * extend.
 */
#include "module_search.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

#include "dormivue/host/modules.h"

namespace host {
namespace fs = std::filesystem;

namespace {

fs::path canonicalOrEmpty(const fs::path& path) {
  std::error_code error;
  fs::path result = fs::canonical(path, error);
  return error ? fs::path() : result;
}

fs::path programFolder() {
  return canonicalOrEmpty("/proc/self/exe").parent_path();
}

bool sameFolder(const fs::path& a, const fs::path& b) {
  // Two folders that cannot be resolved both come back empty, and must not count as the same.
  const fs::path ca = canonicalOrEmpty(a);
  return !ca.empty() && ca == canonicalOrEmpty(b);
}

constexpr const char* moduleSuffix = ".so";

}  // namespace

// Installed, the platform finds the modules beside its own folder by itself.
void setUpModuleSearch() {
  if (sameFolder(programFolder(), fs::path(DV_BUILD_BINARY_DIR) / "bin")) {
    dv::setBuildTreeModuleDirs({DV_BUILD_MODULE_DIR});
  }
}

std::vector<ModuleFile> findModuleFiles() {
  std::vector<ModuleFile> found;
  std::set<std::string> seen;
  for (const std::string& folder : dv::modulePath()) {
    std::error_code error;
    std::vector<ModuleFile> inFolder;
    // An unreadable folder ends its own loop without throwing; files already found in it stay.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
      const fs::path& file = it->path();
      std::error_code kindError;
      if (file.extension() != moduleSuffix || !it->is_regular_file(kindError)) continue;
      inFolder.push_back({file.stem().string(), file.string()});
    }
    // Directory order is unspecified, so sorting per folder makes the result repeatable while
    // keeping folder precedence.
    std::sort(inFolder.begin(), inFolder.end(),
              [](const ModuleFile& a, const ModuleFile& b) { return a.name < b.name; });
    for (auto& module : inFolder) {
      // With bounce.so in two folders, the second insert fails and the earlier folder's file
      // stays.
      if (seen.insert(module.name).second) found.push_back(std::move(module));
    }
  }
  return found;
}

}  // namespace host
