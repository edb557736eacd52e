/*
 * Prints one line for each module file found, with its title, state and path, and holds the
 * failure reporter that the other commands share. Each module is loaded in turn, asked for its
 * state and released before the next. A module that cannot be loaded gets a line with the reason
 * and does not change the exit status; a failed session or an empty search does.
 */
#include <cstdio>

#include "commands/commands.h"
#include "dormivue/host/modules.h"
#include "dormivue/host/profile.h"
#include "module_search.h"
#include "platform_session.h"
#include "saver_module.h"

namespace host {
namespace {

std::string searchedFolders() {
  std::string joined;
  for (const std::string& folder : dv::modulePath())
    joined += (joined.empty() ? "" : ", ") + folder;
  return joined.empty() ? "no folder" : joined;
}

}  // namespace

int reportFailure(const std::string& message) {
  std::fprintf(stderr, "dormivue: %s\n", message.c_str());
  return exitFailure;
}

int listModules(const Options& options) {
  std::string error;
  PlatformSession session;
  if (!session.open(error)) return reportFailure(error);
  const std::vector<ModuleFile> files = findModuleFiles();
  if (files.empty()) {
    return reportFailure("no modules found in " + searchedFolders() +
                         " (DORMIVUE_MODULE_PATH adds folders)");
  }
  for (const ModuleFile& file : files) {
    auto module = SaverModule::load(file.path, session.anchorBlock(), options.profileApp, error);
    if (!module) {
      std::printf("%-10s (not loadable: %s)\n", file.name.c_str(), error.c_str());
      continue;
    }
    const std::string title = module->queryName();
    // A record that could not be read leaves the module on its defaults, which say
    // nothing about what the user chose.
    const std::optional<ULONG> enabled = module->queryEnabled();
    // The failed read is checked after queryEnabled. "state unknown" covers both a module that
    // gives no answer and a record that could not be read.
    const bool known = enabled && !dv::profileReadFailed(options.profileApp, title);
    const char* state = !known ? "state unknown" : *enabled != 0 ? "enabled" : "disabled";
    std::printf("%-10s %-12s %-9s %s\n", file.name.c_str(), ('"' + title + '"').c_str(), state,
                file.path.c_str());
  }
  return exitSuccess;
}

}  // namespace host
