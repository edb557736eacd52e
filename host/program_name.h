// dormivue-MODULE, a link to dormivue, is the program that XScreenSaver runs for one
// module: `dormivue run MODULE --unset-default` and the rest of its command line, where
// the options of the module's option file (--FIELD VALUE) become --set FIELD=VALUE.
// Its values are the ones XScreenSaver's command line gives, an option left out meaning
// its default: they are kept under a profile application of their own, so that they
// never replace what `configure` stored for everything else.
#pragma once

#include <string>
#include <vector>

#include "dormivue/module.h"

namespace host {

constexpr const char* moduleProgramPrefix = "dormivue-";
// The profile application of the programs' records, unless --profile-app names another.
constexpr const char* programsProfileApp = "XScreenSaver";

// args[0] is the program as started; the line is returned unchanged for dormivue itself.
std::vector<std::string> commandLineForProgramName(const std::vector<std::string>& args);

// The module that the program `program` (as started) runs; empty for dormivue itself.
std::string moduleOfProgram(const std::string& program);

// For dormivue-MODULE --help, after run's options: the settings fields the program
// takes as --FIELD VALUE, with their ranges and defaults.
std::string settingsFieldsHelp(const std::string& title, const DvSettingsTable& table);

}  // namespace host
