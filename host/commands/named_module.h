// The module a command names, loaded once the platform is open for the command.
#pragma once

#include <memory>
#include <string>

#include "command_line.h"
#include "platform_session.h"
#include "saver_module.h"

namespace host {

// Opens the session and loads options.module by file name or title; null with the reason
// in error when either fails. The session must outlive the module.
std::unique_ptr<SaverModule> openNamedModule(PlatformSession& session, const Options& options,
                                             std::string& error);

}  // namespace host
