/*
 * Loads a saver module, checks its version word before any call is made, and sends later requests
 * through its one entry, SAVER_PROC. The static loaders hand out an object once both exports are
 * found; otherwise they return null. The title, settings table and dialog template are read by
 * module handle, without entering SAVER_PROC. start() and stop() share running_, and the
 * destructor stops the module before it gives the handle back, so that its code is not unloaded
 * under a running saver.
 */
#include "saver_module.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "dormivue/host/modules.h"
#include "module_search.h"

namespace host {
namespace {

// The sizes are compared first because std::equal reads as many characters of b as a has. The
// casts keep tolower defined for bytes above 127, which are negative where char is signed.
bool sameLetters(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// The version word says which protocol the module speaks; a module of another version
// may lay out its calls differently, so none is made.
bool speaksThisProtocol(HMODULE module, std::string& error) {
  PFN address = nullptr;
  if (DosQueryProcAddr(module, 0, "MODULESOURCE_VERSION", &address) != NO_ERROR ||
      address == nullptr) {
    error = dv::moduleFileName(module) + " is no saver module: it exports no MODULESOURCE_VERSION";
    return false;
  }
  // The export is a data word; PFN is only the loader's way of giving its address.
  const ULONG version = *reinterpret_cast<const ULONG*>(address);
  // The match is exact: an older and a newer version word are refused alike.
  if (version == MODULESOURCE_VERSION_VALUE) return true;
  char text[96];
  std::snprintf(text, sizeof text, "its MODULESOURCE_VERSION is 0x%08X, this host loads 0x%08X",
                version, MODULESOURCE_VERSION_VALUE);
  error = dv::moduleFileName(module) + " is not loadable: " + text;
  return false;
}

}  // namespace

std::unique_ptr<SaverModule> SaverModule::load(const std::string& name, HAB anchorBlock,
                                               const std::string& profileApp, std::string& error) {
  if (name.empty()) {
    error = "no module given: MODULE is an empty name (\"dormivue list\" shows the modules)";
    return nullptr;
  }
  char failName[256] = {};
  HMODULE module = 0;
  const APIRET loaded = DosLoadModule(failName, sizeof failName, name.c_str(), &module);
  if (loaded != NO_ERROR) {
    const std::string why = dv::loaderError();
    error = "cannot load module " + name + (why.empty() ? "" : ": " + why);
    return nullptr;
  }
  // From here until the constructor takes the handle, a failing return has to free it first.
  if (!speaksThisProtocol(module, error)) {
    DosFreeModule(module);
    return nullptr;
  }
  PFN address = nullptr;
  if (DosQueryProcAddr(module, 0, "SAVER_PROC", &address) != NO_ERROR || address == nullptr) {
    error = dv::moduleFileName(module) + " is no saver module: it exports no SAVER_PROC";
    DosFreeModule(module);
    return nullptr;
  }
  // PFN is the loader's generic function type; the protocol fixes SAVER_PROC's own.
  const auto proc = reinterpret_cast<PFNSAVERPROC>(reinterpret_cast<void (*)()>(address));
  // Plain new, because the constructor is private to make_unique. The object now owns the handle.
  return std::unique_ptr<SaverModule>(new SaverModule(name, module, proc, anchorBlock, profileApp));
}

// Tries the name as load() does, then walks the module files in the order found; the first whose
// file name or title matches wins. A title can be read only from a loaded module, so candidates
// are loaded one by one and freed again when they do not match.
std::unique_ptr<SaverModule> SaverModule::loadByNameOrTitle(const std::string& name,
                                                            HAB anchorBlock,
                                                            const std::string& profileApp,
                                                            std::string& error) {
  if (auto module = load(name, anchorBlock, profileApp, error)) return module;
  // A slash means a file path, which is not tried as a title.
  if (name.find('/') != std::string::npos) return nullptr;
  for (const ModuleFile& file : findModuleFiles()) {
    // Other modules' failures go here, so that when nothing matches the caller still gets the
    // first attempt's reason.
    std::string ignored;
    // A file name that matches ends the search even if its load fails; error then holds that
    // file's reason.
    if (sameLetters(file.name, name)) return load(file.path, anchorBlock, profileApp, error);
    auto module = load(file.path, anchorBlock, profileApp, ignored);
    if (module && sameLetters(module->resourceTitle(), name)) return module;
  }
  return nullptr;
}

SaverModule::SaverModule(std::string name, HMODULE module, PFNSAVERPROC proc, HAB anchorBlock,
                         std::string profileApp)
    : name_(std::move(name)),
      module_(module),
      proc_(proc),
      anchorBlock_(anchorBlock),
      profileApp_(std::move(profileApp)) {}

SaverModule::~SaverModule() {
  stop();
  if (DosFreeModule(module_) != NO_ERROR) {
    std::fprintf(stderr, "dormivue: module %s still runs threads; it stays loaded until exit\n",
                 name_.c_str());
  }
}

std::string SaverModule::fileName() const {
  return dv::moduleFileName(module_);
}

SAVERRESULT SaverModule::call(ULONG functionCode, PVOID data) {
  return proc_(functionCode, anchorBlock_, HWND_DESKTOP, profileApp_.c_str(), data);
}

std::string SaverModule::resourceTitle() const {
  char title[SAVER_TITLE_SIZE] = {};
  WinLoadString(anchorBlock_, module_, IDS_TITLE, SAVER_TITLE_SIZE, title);
  return title;
}

const DvSettingsTable* SaverModule::settingsTable() const {
  return dv::findModuleSettings(module_);
}

const DvDialog* SaverModule::configurationDialog() const {
  return dv::findModuleDialog(module_, IDD_CONFIGURATION);
}

ULONG SaverModule::configure() {
  return static_cast<ULONG>(call(SAVER_CONFIGURE, nullptr));
}

std::string SaverModule::queryName() {
  char title[SAVER_TITLE_SIZE] = {};
  call(SAVER_QUERY_NAME, title);
  // Ends the text within the buffer whatever the module wrote, since the return value is built by
  // looking for the zero.
  title[SAVER_TITLE_SIZE - 1] = '\0';
  return title;
}

std::optional<ULONG> SaverModule::queryEnabled() {
  ULONG enabled = 0;
  // The result code tells whether the module answered, which keeps "no answer" apart from an
  // enabled flag of 0.
  if (call(SAVER_QUERY_ENABLED, &enabled) != SAVER_QUERY_ENABLED_RESULT) return std::nullopt;
  return enabled;
}

bool SaverModule::setEnabled(ULONG enabled) {
  ULONG word = enabled;
  return call(SAVER_SET_ENABLED, &word) != 0;
}

HWND SaverModule::start(ULONG pacing) {
  // A second start is refused without a call, and the run already going still gets its stop.
  if (running_) return 0;
  ULONG word = pacing;
  // A start that failed half-way may have left something behind: it gets its stop too.
  running_ = true;
  return static_cast<HWND>(call(SAVER_START, &word));
}

void SaverModule::stop() {
  if (!running_) return;
  // Cleared before the call, so that a later stop(), the destructor's included, sends no second
  // SAVER_STOP.
  running_ = false;
  call(SAVER_STOP, nullptr);
}

}  // namespace host
