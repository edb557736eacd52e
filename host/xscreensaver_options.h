// The option file that XScreenSaver's settings window reads for one module's program
// (share/xscreensaver/config/dormivue-MODULE.xml): a control for every field of the
// module's settings table, each passing --FIELD VALUE, and nothing for a value left
// at its default, as XScreenSaver does.
#pragma once

#include <string>

#include "dormivue/module.h"

namespace host {

// description: what the module shows and what its settings do, paragraphs of plain
// text; empty for none.
std::string xscreensaverOptions(const std::string& programName, const std::string& title,
                                const DvSettingsTable& table, const std::string& description = "");

// "lineCount" -> "Line count".
std::string labelOfField(const char* name);

}  // namespace host
