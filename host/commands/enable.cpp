/*
 * Stores a module's enabled flag under the chosen profile application and prints the new state.
 * The module does the storing, while a watch set up beforehand can tell why it failed.
 */
#include <cstdio>
#include <optional>

#include "commands/commands.h"
#include "commands/named_module.h"
#include "platform_messages.h"
#include "platform_session.h"
#include "saver_module.h"
#include "store_outcome.h"

namespace host {

int setModuleEnabled(const Options& options, bool enabled) {
  std::string error;
  PlatformSession session;
  auto module = openNamedModule(session, options, error);
  if (!module) return reportFailure(error);
  const std::string title = module->resourceTitle();
  const char* state = enabled ? "enabled" : "disabled";
  std::optional<std::string> notStored;
  {
    HeldPlatformMessages held;
    const StoreWatch watch(options.profileApp, title);
    if (!module->setEnabled(enabled ? 1 : 0)) {
      // The watch's reason is preferred; the fixed text stands in when it has none, so notStored
      // is always filled on this path.
      notStored = watch.whyNotStored().value_or("the module refused");
      held.drop();
    }
  }
  if (notStored) {
    return reportFailure("could not store " + title + " as " + state + ": " + *notStored);
  }
  std::printf("%s: %s\n", title.c_str(), state);
  return exitSuccess;
}

}  // namespace host
