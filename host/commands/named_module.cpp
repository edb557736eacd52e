/*
 * Opens the session before loading, because the load needs its anchor block; a failed open returns
 * without looking for the module.
 */
#include "commands/named_module.h"

namespace host {

std::unique_ptr<SaverModule> openNamedModule(PlatformSession& session, const Options& options,
                                             std::string& error) {
  if (!session.open(error)) return nullptr;
  return SaverModule::loadByNameOrTitle(options.module, session.anchorBlock(), options.profileApp,
                                        error);
}

}  // namespace host
