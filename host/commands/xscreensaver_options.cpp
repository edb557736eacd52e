#include <cstdio>
#include <filesystem>

#include "commands/commands.h"
#include "commands/named_module.h"
#include "exit_codes.h"
#include "platform_session.h"
#include "program_name.h"
#include "saver_module.h"
#include "xscreensaver_options.h"

namespace host {

int printXscreensaverOptions(const Options& options) {
  std::string error;
  PlatformSession session;
  auto module = openNamedModule(session, options, error);
  if (!module) return reportFailure(error);
  const DvSettingsTable* table = module->settingsTable();
  if (table == nullptr) return reportFailure(module->name() + " keeps no settings");
  const std::string program =
      moduleProgramPrefix + std::filesystem::path(module->fileName()).stem().string();
  std::fputs(xscreensaverOptions(program, module->resourceTitle(), *table).c_str(), stdout);
  return exitSuccess;
}

int printModuleProgramFields(const std::string& module) {
  Options options;
  options.module = module;
  std::string error;
  PlatformSession session;
  auto loaded = openNamedModule(session, options, error);
  if (!loaded) return reportFailure(error);
  const DvSettingsTable* table = loaded->settingsTable();
  if (table == nullptr) return exitSuccess;
  std::fputs(("\n" + settingsFieldsHelp(loaded->resourceTitle(), *table)).c_str(), stdout);
  return exitSuccess;
}

}  // namespace host
