// The loader's state: descriptors registered by module constructors, and the
// modules loaded through DosLoadModule. Read and changed under `lock`, which is
// never held across dlopen, dlclose or a module's init routine.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "dormivue/module.h"

namespace dv::loader {

// A library's identity: its dynamic linker map entry (struct link_map*).
using LibraryId = const void*;

struct LoadedModule {
  HMODULE handle = 0;
  void* library = nullptr;  // the dlopen handle
  LibraryId id = nullptr;
  std::string file;  // canonical path
  const DvModuleDescriptor* descriptor = nullptr;
  int references = 0;
};

struct LoaderState {
  std::mutex lock;
  std::map<LibraryId, const DvModuleDescriptor*> registrations;
  std::map<HMODULE, LoadedModule> modules;
  HMODULE nextHandle = 1;
  std::vector<std::string> buildTreeDirs;
  std::string lastError;
};

LoaderState& state();

// Lock held by the caller.
LoadedModule* findModule(LoaderState& s, HMODULE module);

// The library that holds the address; null when none does.
LibraryId libraryOf(const void* address);
LibraryId libraryOfHandle(void* library);

// Closes a library and, once it is really gone, forgets its registration (another
// library may later be mapped at the same place).
void closeLibrary(void* library, LibraryId id, const std::string& file);

}  // namespace dv::loader
