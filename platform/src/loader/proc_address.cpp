// DosQueryProcAddr: by ordinal from the descriptor's export table, by name from the
// table or the library's own dynamic symbols.
#include <dlfcn.h>

#include <cstring>

#include "dormivue/errors.h"
#include "dormivue/loader.h"
#include "internal/scheduler.h"
#include "loader/module_table.h"

namespace dv::loader {
namespace {

// If an ordinal occurs twice, the first entry wins.
const DvExport* exportByOrdinal(const DvModuleDescriptor& d, ULONG ordinal) {
  for (ULONG i = 0; i < d.exportCount; ++i) {
    if (d.exports[i].ordinal == ordinal) return &d.exports[i];
  }
  return nullptr;
}

const DvExport* exportByName(const DvModuleDescriptor& d, const char* name) {
  for (ULONG i = 0; i < d.exportCount; ++i) {
    // An entry without a name can be reached by ordinal only.
    if (d.exports[i].name != nullptr && std::strcmp(d.exports[i].name, name) == 0) {
      return &d.exports[i];
    }
  }
  return nullptr;
}

// Only the module's own symbols: dlsym on a handle also searches its dependencies.
void* ownSymbol(void* library, LibraryId id, const char* name) {
  void* address = dlsym(library, name);
  // A name such as "malloc" may resolve in the C library; its identity differs from the module's,
  // so it counts as not found.
  return address != nullptr && libraryOf(address) == id ? address : nullptr;
}

}  // namespace
}  // namespace dv::loader

using namespace dv;

APIRET DosQueryProcAddr(HMODULE module, ULONG ordinal, PCSZ name, PFN* address) {
  sched::enterCall("DosQueryProcAddr");
  if (address == nullptr) return ERROR_INVALID_PARAMETER;
  *address = nullptr;
  // Copied out of the table so that dlsym runs after the lock is released.
  void* library = nullptr;
  loader::LibraryId id = nullptr;
  void* found = nullptr;
  {
    auto& s = loader::state();
    std::lock_guard guard(s.lock);
    const loader::LoadedModule* m = loader::findModule(s, module);
    if (m == nullptr) return ERROR_INVALID_HANDLE;
    // An ordinal other than 0 decides alone: the name is ignored, and a missing ordinal does not
    // fall back to it.
    if (ordinal != 0) {
      const DvExport* e = loader::exportByOrdinal(*m->descriptor, ordinal);
      if (e == nullptr || e->address == nullptr) return ERROR_INVALID_ORDINAL;
      *address = reinterpret_cast<PFN>(e->address);
      return NO_ERROR;
    }
    if (name == nullptr || name[0] == '\0') return ERROR_PROC_NOT_FOUND;
    // The table comes before the dynamic symbols, so an export may carry a name that differs from
    // its symbol. An entry with a null address leaves the search to ownSymbol.
    if (const DvExport* e = loader::exportByName(*m->descriptor, name)) found = e->address;
    library = m->library;
    id = m->id;
  }
  if (found == nullptr) found = loader::ownSymbol(library, id, name);
  if (found == nullptr) return ERROR_PROC_NOT_FOUND;
  *address = reinterpret_cast<PFN>(found);
  return NO_ERROR;
}
