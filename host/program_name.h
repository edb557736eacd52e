// dormivue-MODULE, a link to dormivue, is the program that XScreenSaver runs for one
// module: `dormivue run MODULE --unset-default` and the rest of its command line, where
// the options of the module's option file (--FIELD VALUE) become --set FIELD=VALUE.
#pragma once

#include <string>
#include <vector>

namespace host {

constexpr const char* moduleProgramPrefix = "dormivue-";

// args[0] is the program as started; the line is returned unchanged for dormivue itself.
std::vector<std::string> commandLineForProgramName(const std::vector<std::string>& args);

}  // namespace host
