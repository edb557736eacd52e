// The commands of dormivue. Each returns the program's exit status and reports its
// own errors as one "dormivue: ..." line.
#pragma once

#include "command_line.h"
#include "exit_codes.h"

namespace host {

int listModules(const Options& options);
int setModuleEnabled(const Options& options, bool enabled);
int showProfile(const Options& options);
int recordModule(const Options& options);
int configureModule(const Options& options);
// The settings window; its messages are in the window.
int showSettings(const Options& options);
// `leds`: the real lights as they are; `leds --restore`: a killed run's state put back.
int keyboardLightsCommand(const Options& options);

// The module's option file for XScreenSaver's settings window, on stdout.
int printXscreensaverOptions(const Options& options);
// After dormivue-MODULE's help: the settings fields it takes, on stdout.
int printModuleProgramFields(const std::string& module);

// One error line on stderr; returns the failure status.
int reportFailure(const std::string& message);

}  // namespace host
