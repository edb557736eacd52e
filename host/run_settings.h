// Settings given on run's command line (--set FIELD=VALUE, as configure takes them),
// typed into the module's own dialog by the scripted presenter before the run, so
// that the module's checks decide what is stored.
#pragma once

#include <string>
#include <vector>

#include "dialogs/set_values.h"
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

// Whether every field is one the module has and every value fits its field, without
// storing anything; false with one line in error. For a command line's mistakes to
// be found before anything else is set up.
bool checkRunSettings(SaverModule& module, const std::vector<std::string>& values,
                      UnsetFields unset, std::string& error);

// stored; notStored when the module took the values but the profile did not keep them
// (they still apply to the run, the module holds them: notKept then says why); else why
// not with one line in error (usage: an unknown field or a malformed value, which the
// command line got wrong), and nothing is stored.
SetOutcome::Kind storeRunSettings(SaverModule& module, const std::vector<std::string>& values,
                                  UnsetFields unset, std::string& error, std::string& notKept);

}  // namespace host
