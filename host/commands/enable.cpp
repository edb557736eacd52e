/*
 * Stores the enabled mark of one named module and prints the new state. The module reports whether
 * the mark was stored; if not, the error names the profile application, as --profile-app may have
 * chosen another one.
 */
#include <cstdio>

#include "commands/commands.h"
#include "commands/named_module.h"
#include "platform_session.h"
#include "saver_module.h"

namespace host {

int setModuleEnabled(const Options& options, bool enabled) {
  std::string error;
  PlatformSession session;
  auto module = openNamedModule(session, options, error);
  if (!module) return reportFailure(error);
  const std::string title = module->queryName();
  const char* state = enabled ? "enabled" : "disabled";
  if (!module->setEnabled(enabled ? 1 : 0)) {
    return reportFailure("could not store " + title + " as " + state + " in the user profile (" +
                         options.profileApp + ")");
  }
  std::printf("%s: %s\n", title.c_str(), state);
  return exitSuccess;
}

}  // namespace host
