// DosLoadModule and the registration that a module's constructor makes while its
// library is being opened.
#include <dlfcn.h>
#include <limits.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "dormivue/errors.h"
#include "dormivue/loader.h"
#include "dormivue/module.h"
#include "internal/scheduler.h"
#include "loader/elf_check.h"
#include "loader/module_path.h"
#include "loader/module_table.h"

namespace dv::loader {
namespace {

// The code goes back to the caller; the message is kept as the loader's last error.
struct LoadFailure {
  APIRET code;
  std::string message;
};

// Takes the loader's lock, so it must not be called with that lock held. The caller gets the
// module name as it was asked for, cut to fit: "settings" in a buffer of 8 becomes "setting" and a
// terminator.
APIRET fail(const LoadFailure& failure, PCSZ name, PSZ failName, ULONG failNameSize) {
  if (failName != nullptr && failNameSize > 0) {
    std::strncpy(failName, name, failNameSize - 1);
    failName[failNameSize - 1] = '\0';
  }
  auto& s = state();
  std::lock_guard guard(s.lock);
  s.lastError = failure.message;
  return failure.code;
}

// Gives one spelling to a file reached through links or relative paths, so that the table can
// compare names. A path that cannot be resolved is returned unchanged.
std::string canonicalPath(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

// Folders "/a" and "/b" give "/a:/b".
std::string joined(const std::vector<std::string>& folders) {
  std::string text;
  for (const auto& folder : folders) text += (text.empty() ? "" : ":") + folder;
  return text;
}

// A second load of a module already loaded: counts a reference. Lock held.
HMODULE addReference(LoaderState& s, const std::string& file, LibraryId id) {
  for (auto& [handle, m] : s.modules) {
    // The identity catches a library that the linker already has under another file name. A null
    // identity is left out, or it would match an entry that has none.
    if (m.file == file || (id != nullptr && m.id == id)) {
      ++m.references;
      return handle;
    }
  }
  // Handles start at 1, so 0 can stand for no module.
  return 0;
}

// Spares a known module the file check and dlopen; there is no identity to compare yet.
HMODULE referenceByFile(const std::string& file) {
  auto& s = state();
  std::lock_guard guard(s.lock);
  return addReference(s, file, nullptr);
}

struct Opened {
  HMODULE handle = 0;
  bool added = false;  // a new module, whose init routine has yet to run
  const DvModuleDescriptor* descriptor = nullptr;
};

// Enters a freshly opened library in the module table; a library without a
// registered descriptor is no module.
bool enterModule(void* library, LibraryId id, const std::string& file, Opened& opened) {
  auto& s = state();
  std::lock_guard guard(s.lock);
  // Looked up again because the lock was free during dlopen, when another thread may have entered
  // the same library.
  opened.handle = addReference(s, file, id);
  if (opened.handle != 0) return true;
  const auto registration = s.registrations.find(id);
  if (registration == s.registrations.end()) return false;
  LoadedModule m;
  m.handle = s.nextHandle++;
  m.library = library;
  m.id = id;
  m.file = file;
  m.descriptor = registration->second;
  m.references = 1;
  // Filled in before m is moved into the table.
  opened = Opened{m.handle, true, m.descriptor};
  s.modules.emplace(m.handle, std::move(m));
  return true;
}

void forgetModule(HMODULE module) {
  auto& s = state();
  std::lock_guard guard(s.lock);
  s.modules.erase(module);
}

// Goes from name to file, then to a reference on a loaded module or to a fresh library that is
// checked, opened, entered and initialised. Each failure after dlopen undoes the steps before it.
APIRET loadModule(PSZ failName, ULONG failNameSize, PCSZ moduleName, PHMODULE module) {
  const ModuleSearch search = findModuleFile(moduleName);
  if (!search.found) {
    // A name with a slash is tried as it stands and leaves no list of folders to report.
    if (search.searched.empty()) {
      return fail({ERROR_FILE_NOT_FOUND, "no module file " + search.path}, moduleName, failName,
                  failNameSize);
    }
    return fail(
        {ERROR_MOD_NOT_FOUND, std::string("module ") + moduleName + " is in none of the folders " +
                                  joined(search.searched) + " (DORMIVUE_MODULE_PATH adds folders)"},
        moduleName, failName, failNameSize);
  }
  const std::string file = canonicalPath(search.path);
  if (const HMODULE known = referenceByFile(file)) {
    *module = known;
    return NO_ERROR;
  }

  std::string reason;
  if (!isWholeSharedObject(file, reason)) {
    return fail({ERROR_BAD_FORMAT, file + " is " + reason}, moduleName, failName, failNameSize);
  }
  // Clears an older error, so that the text read below belongs to this dlopen.
  dlerror();
  // The library's constructors run inside this call, and DvRegisterModule takes the loader's lock,
  // so the lock must be free here. RTLD_NOW makes an unresolved symbol fail the load instead of a
  // later call.
  void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* why = dlerror();
    return fail({ERROR_BAD_FORMAT, "cannot load " + file + ": " + (why != nullptr ? why : "")},
                moduleName, failName, failNameSize);
  }
  const LibraryId id = libraryOfHandle(library);
  Opened opened;
  if (!enterModule(library, id, file, opened)) {
    closeLibrary(library, id, file);
    return fail({ERROR_BAD_FORMAT, file + " registers no module descriptor"}, moduleName, failName,
                failNameSize);
  }
  if (!opened.added) {
    dlclose(library);  // the table keeps the first reference
    *module = opened.handle;
    return NO_ERROR;
  }
  const DvInitRoutine init = opened.descriptor->init;
  // The second argument is 0 on loading and 1 on freeing; a result of 0 refuses the load. The
  // module is already in the table, so its init routine can use the handle to find its own
  // resources.
  if (init != nullptr && init(opened.handle, 0) == 0) {
    // Out of the table first, so that no lookup reaches a descriptor in a library being unmapped.
    forgetModule(opened.handle);
    closeLibrary(library, id, file);
    return fail({ERROR_INIT_ROUTINE_FAILED, "the init routine of " + file + " failed"}, moduleName,
                failName, failNameSize);
  }
  *module = opened.handle;
  return NO_ERROR;
}

}  // namespace
}  // namespace dv::loader

using namespace dv;

void DvRegisterModule(const DvModuleDescriptor* descriptor) {
  if (descriptor == nullptr) return;
  // The descriptor's own address tells which library is registering, so it must lie inside that
  // library. enterModule later finds it under the same identity.
  const loader::LibraryId id = loader::libraryOf(descriptor);
  if (id == nullptr) return;
  auto& s = loader::state();
  std::lock_guard guard(s.lock);
  s.registrations[id] = descriptor;
}

APIRET DosLoadModule(PSZ failName, ULONG failNameSize, PCSZ moduleName, PHMODULE module) {
  sched::enterCall("DosLoadModule");
  if (failName != nullptr && failNameSize > 0) failName[0] = '\0';
  if (module == nullptr || moduleName == nullptr || moduleName[0] == '\0') {
    return ERROR_INVALID_PARAMETER;
  }
  *module = 0;
  const APIRET result = loader::loadModule(failName, failNameSize, moduleName, module);
  // A failed load has left its message in place; success clears the one from an earlier failure.
  if (result == NO_ERROR) {
    auto& s = loader::state();
    std::lock_guard guard(s.lock);
    s.lastError.clear();
  }
  return result;
}
