// The resources in a loaded module's descriptor, and what the host may ask of the loader.
#include "internal/resources.h"

#include <algorithm>
#include <cstring>

#include "dormivue/host/modules.h"
#include "dormivue/inspect.h"
#include "dormivue/loader.h"
#include "internal/faults.h"
#include "internal/scheduler.h"
#include "loader/module_table.h"

namespace dv {
namespace {

// The caller must hold the loader's lock, since the pointer found in the module table is read
// here. An unknown handle gives null, which callers treat like a missing resource.
const DvModuleDescriptor* descriptorOf(loader::LoaderState& s, HMODULE module) {
  const loader::LoadedModule* m = loader::findModule(s, module);
  return m != nullptr ? m->descriptor : nullptr;
}

// The first entry with the id wins when a table repeats one. The text returned still belongs to
// the descriptor's table.
const char* stringOf(const DvModuleDescriptor& d, ULONG id) {
  for (ULONG i = 0; i < d.stringCount; ++i) {
    if (d.strings[i].id == id) return d.strings[i].text;
  }
  return nullptr;
}

}  // namespace

namespace resources {

// The result points into the descriptor's table and is used after the lock is dropped, so it must
// not outlive the module's last DosFreeModule.
const DvDialog* findDialog(HMODULE module, ULONG id) {
  auto& s = loader::state();
  std::lock_guard guard(s.lock);
  const DvModuleDescriptor* d = descriptorOf(s, module);
  if (d == nullptr) return nullptr;
  for (ULONG i = 0; i < d->dialogCount; ++i) {
    if (d->dialogs[i].id == id) return &d->dialogs[i];
  }
  return nullptr;
}

const DvIcon* findIcon(HMODULE module, ULONG id) {
  auto& s = loader::state();
  std::lock_guard guard(s.lock);
  const DvModuleDescriptor* d = descriptorOf(s, module);
  if (d == nullptr) return nullptr;
  for (ULONG i = 0; i < d->iconCount; ++i) {
    if (d->icons[i].id == id) return &d->icons[i];
  }
  return nullptr;
}

const DvSettingsTable* findSettings(HMODULE module) {
  auto& s = loader::state();
  std::lock_guard guard(s.lock);
  const DvModuleDescriptor* d = descriptorOf(s, module);
  return d != nullptr ? d->settings : nullptr;
}

}  // namespace resources

std::string moduleFileName(HMODULE module) {
  auto& s = loader::state();
  std::lock_guard guard(s.lock);
  const loader::LoadedModule* m = loader::findModule(s, module);
  return m != nullptr ? m->file : std::string();
}

// Returned by value, so the copy is made while the lock keeps other threads from changing the
// text.
std::string loaderError() {
  auto& s = loader::state();
  std::lock_guard guard(s.lock);
  return s.lastError;
}

}  // namespace dv

using namespace dv;

LONG WinLoadString(HAB, HMODULE module, ULONG id, LONG maxChars, PSZ buffer) {
  sched::enterCall("WinLoadString");
  // Without room for even the terminating zero the buffer is left untouched; past this point every
  // failure leaves an empty string in it.
  if (buffer == nullptr || maxChars <= 0) return 0;
  buffer[0] = '\0';
  if (module == 0 || faults::takeFault(Fault::stringLoad)) return 0;
  auto& s = loader::state();
  // Held until the copy is done: DosFreeModule takes the same lock to forget the module before it
  // closes the library, so the text stays mapped meanwhile.
  std::lock_guard guard(s.lock);
  const DvModuleDescriptor* d = descriptorOf(s, module);
  const char* text = d != nullptr ? stringOf(*d, id) : nullptr;
  if (text == nullptr) return 0;
  // One place is kept for the terminating zero: "Cancel" with maxChars 5 copies min(6, 4) = 4
  // characters, "Canc", and returns 4.
  const size_t length = std::min(std::strlen(text), static_cast<size_t>(maxChars - 1));
  std::memcpy(buffer, text, length);
  buffer[length] = '\0';
  return static_cast<LONG>(length);
}
