// The profile's records decoded from a profile file that holds any bytes: a list or a
// clear error, and a file with anything in it is left exactly as it was (an empty file
// is a new profile and may gain its table).
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "dormivue/host/profile.h"
#include "dormivue/inspect.h"
#include "module_search.h"
#include "platform_session.h"
#include "profile_records.h"
#include "saver_module.h"
#include "scratch_folder.h"

namespace {

// The modules' settings tables, as `dormivue profile` reads them, loaded once.
struct KnownModules {
  host::PlatformSession session;
  std::vector<std::unique_ptr<host::SaverModule>> loaded;

  const DvSettingsTable* tableOf(const std::string& title) const {
    for (const auto& module : loaded) {
      if (module->resourceTitle() == title) return module->settingsTable();
    }
    return nullptr;
  }
};

KnownModules* known = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("DORMIVUE_MODULE_PATH", DV_MODULE_DIR, 1);
  dv::setProfilePath((scratchFolder() / "modules-profile.db").string());
  known = new KnownModules;
  std::string error;
  if (!known->session.open(error)) fuzzFinding(error.c_str());
  for (const host::ModuleFile& file : host::findModuleFiles()) {
    auto module =
        host::SaverModule::load(file.path, known->session.anchorBlock(), "Dormivue", error);
    if (module) known->loaded.push_back(std::move(module));
  }
  if (known->loaded.empty()) fuzzFinding("no module to read settings tables from");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = writeScratchFile("user-profile.db", data, size);
  dv::setProfilePath(path);
  std::vector<dv::ProfileEntry> entries;
  std::string error;
  if (dv::listProfile("Dormivue", entries, error)) {
    for (const dv::ProfileEntry& entry : entries) {
      for (const DvSettingsTable* table :
           {known->tableOf(entry.key), static_cast<const DvSettingsTable*>(nullptr)}) {
        if (host::describeRecord(entry.key, entry.data, table).empty()) {
          fuzzFinding("an empty line");
        }
      }
    }
  } else if (error.empty()) {
    fuzzFinding("an unreadable profile came without an error");
  }
  dv::setProfilePath("");
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> after((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
  if (size != 0 && (after.size() != size || std::memcmp(after.data(), data, size) != 0)) {
    fuzzFinding("reading the profile changed its file");
  }
  return 0;
}
