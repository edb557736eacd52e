#include <cstdio>

#include "commands/commands.h"
#include "dormivue/host/profile.h"
#include "idle_settings.h"
#include "module_search.h"
#include "platform_session.h"
#include "profile_records.h"
#include "saver_module.h"

namespace host {
namespace {

// The modules found, by title, kept loaded while their tables are read.
struct KnownModules {
  std::vector<std::unique_ptr<SaverModule>> loaded;

  // The first module with the title wins. Null means that no loaded module has it, and
  // describeRecord is then given no table.
  const DvSettingsTable* tableOf(const std::string& title) const {
    for (const auto& module : loaded) {
      if (module->resourceTitle() == title) return module->settingsTable();
    }
    return nullptr;
  }
};

KnownModules loadKnownModules(HAB anchorBlock, const std::string& profileApp) {
  KnownModules known;
  std::string error;
  for (const ModuleFile& file : findModuleFiles()) {
    auto module = SaverModule::load(file.path, anchorBlock, profileApp, error);
    // A module that fails to load is passed over without a message; its record is still printed.
    if (module) known.loaded.push_back(std::move(module));
  }
  return known;
}

// The host's own record is read by the host, not through a module's table; one that is
// no such record is shown as bytes, with what it means for idle.
std::string describeEntry(const dv::ProfileEntry& entry, const KnownModules& known) {
  if (entry.key == idleSettingsKey) {
    const auto idle = describeIdleRecord(entry.key, entry.data.data(), entry.data.size());
    if (idle) return entry.key + ": " + *idle;
    return describeRecord(entry.key, entry.data, nullptr) +
           " (no idle settings record: idle takes the defaults)";
  }
  return describeRecord(entry.key, entry.data, known.tableOf(entry.key));
}

}  // namespace

int showProfile(const Options& options) {
  std::vector<dv::ProfileEntry> entries;
  std::string error;
  // The platform has told the user why, through the message sink; once is enough.
  if (!dv::listProfile(options.profileApp, entries, error)) return exitFailure;
  if (entries.empty()) {
    std::printf("no records under %s in %s\n", options.profileApp.c_str(),
                dv::profilePath().c_str());
    return exitSuccess;
  }
  PlatformSession session;
  if (!session.open(error)) return reportFailure(error);
  const KnownModules known = loadKnownModules(session.anchorBlock(), options.profileApp);
  for (const dv::ProfileEntry& entry : entries) {
    std::printf("%s\n", describeEntry(entry, known).c_str());
  }
  return exitSuccess;
}

}  // namespace host
