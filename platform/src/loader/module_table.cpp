/*
 * Holds the loader's one shared state and names libraries by their link map entry, so that an
 * address and a dlopen handle from the same library compare equal.
 */
#include "loader/module_table.h"

#include <dlfcn.h>
#include <link.h>

namespace dv::loader {

LoaderState& state() {
  // Never destroyed: a platform thread may still use it while the process exits.
  static auto* instance = new LoaderState;
  return *instance;
}

LoadedModule* findModule(LoaderState& s, HMODULE module) {
  const auto it = s.modules.find(module);
  return it == s.modules.end() ? nullptr : &it->second;
}

LibraryId libraryOf(const void* address) {
  Dl_info info;
  struct link_map* map = nullptr;
  if (dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0) return nullptr;
  return map;
}

LibraryId libraryOfHandle(void* library) {
  struct link_map* map = nullptr;
  if (dlinfo(library, RTLD_DI_LINKMAP, &map) != 0) return nullptr;
  return map;
}

void closeLibrary(void* library, LibraryId id, const std::string& file) {
  dlclose(library);
  // RTLD_NOLOAD finds the library only if it is still loaded, and then counts a reference that has
  // to be given back. The registration stays in that case, because the constructors would not run
  // again on the next load.
  if (void* still = dlopen(file.c_str(), RTLD_LAZY | RTLD_NOLOAD)) {
    dlclose(still);
    return;
  }
  auto& s = state();
  std::lock_guard guard(s.lock);
  s.registrations.erase(id);
}

}  // namespace dv::loader
