// `configure --set`: FIELD=VALUE pairs typed into the module's own dialog by the
// scripted presenter, then OK. The module's checks and messages decide what is
// stored, exactly as when a person types the values.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "dialogs/scripted_presenter.h"
#include "dormivue/module.h"
#include "saver_module.h"

namespace host {

struct SetOutcome {
  enum class Kind {
    stored,     // OK accepted every value; the record is written
    notStored,  // OK accepted every value, which the module holds, but the profile kept none
    refused,    // the module refused a value; nothing was written
    usage,      // an unknown field or a malformed value; the dialog was not run
    failed,     // the dialog could not be run
  };
  Kind kind = Kind::failed;
  // refused: "CAPTION: TEXT" of each message box; notStored, usage, failed: one line
  // saying why.
  std::vector<std::string> messages;
};

// The user actions that put the values into the dialog, OK not included. Field names
// are those of the settings table; a list takes its entry's number or name, a flag
// 0/1 or on/off. Empty, with the error naming the fields there are, when one does
// not fit.
std::optional<std::vector<UserAction>> actionsForValues(const DvSettingsTable& table,
                                                        const DvDialog& dialog,
                                                        const std::vector<std::string>& values,
                                                        std::string& error);

// Runs the module's dialog with the values typed in and OK pressed. The platform's
// lines about the store wait meanwhile; when nothing was stored, the outcome's line
// says what they would have.
SetOutcome setThroughDialog(SaverModule& module, const std::vector<std::string>& values);

// The fields `--set` takes, e.g. "enabled, speed, points".
std::string settableFields(const DvSettingsTable& table, const DvDialog& dialog);

}  // namespace host
