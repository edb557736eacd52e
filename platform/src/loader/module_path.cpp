// Where modules are looked for: DORMIVUE_MODULE_PATH, the build tree, the install folder.
#include "loader/module_path.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "dormivue/host/modules.h"
#include "dormivue/inspect.h"
#include "loader/module_table.h"

namespace dv {
namespace {

void appendFolders(const char* list, std::vector<std::string>& out) {
  if (list == nullptr) return;
  std::string folders = list;
  size_t start = 0;
  while (start <= folders.size()) {
    const size_t end = std::min(folders.find(':', start), folders.size());
    if (end > start) out.push_back(folders.substr(start, end - start));
    start = end + 1;
  }
}

bool isRegularFile(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Found from where this library lies, so that an installed tree works from any folder.
std::string installFolder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&modulePath), &info) == 0 || info.dli_fname == nullptr) {
    return "";
  }
  // The name holds the runpath as written ("bin/../lib/..."); users read it in listings.
  const std::filesystem::path library = std::filesystem::path(info.dli_fname).lexically_normal();
  if (!library.has_parent_path()) return "";
  return (library.parent_path().parent_path() / DV_MODULE_FOLDER_BESIDE).string();
}

}  // namespace

std::vector<std::string> modulePath() {
  std::vector<std::string> folders;
  appendFolders(std::getenv("DORMIVUE_MODULE_PATH"), folders);
  {
    auto& s = loader::state();
    std::lock_guard guard(s.lock);
    folders.insert(folders.end(), s.buildTreeDirs.begin(), s.buildTreeDirs.end());
  }
  if (std::string folder = installFolder(); !folder.empty()) folders.push_back(std::move(folder));
  // The build tree's folder and the one beside the library are the same when run from the
  // build tree; a folder is searched, and named in messages, once.
  std::vector<std::string> unique;
  for (std::string& folder : folders) {
    if (std::find(unique.begin(), unique.end(), folder) == unique.end()) {
      unique.push_back(std::move(folder));
    }
  }
  return unique;
}

void setBuildTreeModuleDirs(const std::vector<std::string>& dirs) {
  auto& s = loader::state();
  std::lock_guard guard(s.lock);
  s.buildTreeDirs = dirs;
}

namespace loader {

std::string libraryFileName(const std::string& name) {
  const bool hasSuffix = name.size() > 3 && name.compare(name.size() - 3, 3, ".so") == 0;
  return hasSuffix ? name : name + ".so";
}

ModuleSearch findModuleFile(const std::string& name) {
  ModuleSearch search;
  if (name.find('/') != std::string::npos) {
    search.found = isRegularFile(name);
    search.path = name;
    return search;
  }
  const std::string file = libraryFileName(name);
  for (const auto& folder : modulePath()) {
    search.searched.push_back(folder);
    const std::string candidate = folder + "/" + file;
    if (isRegularFile(candidate)) {
      search.found = true;
      search.path = candidate;
      return search;
    }
  }
  return search;
}

}  // namespace loader
}  // namespace dv
