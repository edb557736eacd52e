// Settings given on run's command line (--set FIELD=VALUE, as configure takes them),
// typed into the module's own dialog by the scripted presenter before the run, so
// that the module's checks decide what is stored.
#pragma once

#include <string>
#include <vector>

#include "saver_module.h"

namespace host {

enum class UnsetFields {
  keepStored,    // a field not given keeps its stored value
  takeDefaults,  // XScreenSaver passes nothing for an option left at its default
};

// The values with, for takeDefaults, every other field the dialog edits (the enabled
// flag excepted) at its default.
std::vector<std::string> valuesToSet(const DvSettingsTable& table,
                                     const std::vector<std::string>& values, UnsetFields unset);

// False with one line in error when the module refused a value or a field is unknown;
// nothing is stored then. Values the module took but the profile did not keep still
// apply to the run (the module holds them): notKept then says why they were not kept.
bool storeRunSettings(SaverModule& module, const std::vector<std::string>& values,
                      UnsetFields unset, std::string& error, std::string& notKept);

}  // namespace host
