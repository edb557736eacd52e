// DosFreeModule. The last free really unloads the library, so that a later load
// starts from a freshly attached module.
#include "dormivue/errors.h"
#include "dormivue/loader.h"
#include "internal/scheduler.h"
#include "internal/threads.h"
#include "internal/windows.h"
#include "loader/module_table.h"

namespace dv::loader {
namespace {

enum class Release { unknown, stillReferenced, last };

Release releaseReference(HMODULE module, LoadedModule& last) {
  auto& s = state();
  std::lock_guard guard(s.lock);
  LoadedModule* m = findModule(s, module);
  if (m == nullptr) return Release::unknown;
  if (m->references > 1) {
    --m->references;
    return Release::stillReferenced;
  }
  last = *m;
  return Release::last;
}

void forget(HMODULE module) {
  auto& s = state();
  std::lock_guard guard(s.lock);
  s.modules.erase(module);
}

}  // namespace
}  // namespace dv::loader

using namespace dv;

APIRET DosFreeModule(HMODULE module) {
  sched::enterCall("DosFreeModule");
  loader::LoadedModule m;
  switch (loader::releaseReference(module, m)) {
    case loader::Release::unknown:
      return ERROR_INVALID_HANDLE;
    case loader::Release::stillReferenced:
      return NO_ERROR;
    case loader::Release::last:
      break;
  }
  const auto belongsToModule = [id = m.id](const void* address) {
    return loader::libraryOf(address) == id;
  };
  // A thread still running module code would crash once the code is unmapped.
  if (!threads::reapModuleThreads(belongsToModule)) return ERROR_BUSY;
  loader::forget(module);
  windows::forgetClasses(belongsToModule);
  if (m.descriptor->init != nullptr) m.descriptor->init(module, 1);
  loader::closeLibrary(m.library, m.id, m.file);
  return NO_ERROR;
}
