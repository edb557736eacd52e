// dormivue-MODULE, a link to dormivue, is the program that XScreenSaver runs for one
// module: `dormivue run MODULE --unset-default` and the rest of its command line, where
// the options of the module's option file (--FIELD VALUE) become --set FIELD=VALUE.
// Its values are the ones XScreenSaver's command line gives, an option left out meaning
// its default: they are kept under a profile application of their own, so that they
// never replace what `configure` stored for everything else.
#pragma once

#include <string>
#include <vector>

namespace host {

constexpr const char* moduleProgramPrefix = "dormivue-";
// The profile application of the programs' records, unless --profile-app names another.
constexpr const char* programsProfileApp = "XScreenSaver";

// args[0] is the program as started; the line is returned unchanged for dormivue itself.
std::vector<std::string> commandLineForProgramName(const std::vector<std::string>& args);

}  // namespace host
