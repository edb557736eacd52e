// Settings given on run's command line (--set FIELD=VALUE, as configure takes them),
// stored in the module's record before its first call reads it.
#pragma once

#include <string>
#include <vector>

#include "saver_module.h"

namespace host {

enum class UnsetFields {
  keepStored,    // a field not given keeps its stored value
  takeDefaults,  // XScreenSaver passes nothing for an option left at its default
};

// The values checked against the module's settings table and written to the profile
// under the module's title. False with one line in error for an unknown field or a
// value outside the field's range; nothing is written then.
bool storeRunSettings(SaverModule& module, const std::string& profileApp,
                      const std::vector<std::string>& values, UnsetFields unset,
                      std::string& error);

// FIELD=VALUE turned into the field's stored number: an integer, a list's entry by
// number or name, a flag as 0/1, on/off, true/false. Errors name the field's range.
bool parseFieldValue(const DvSettingsField& field, const std::string& text, LONG& value,
                     std::string& error);

}  // namespace host
