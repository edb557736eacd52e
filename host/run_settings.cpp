/*
 * Turns the name=value settings given for a run into a full list, then checks it or stores it
 * through the module's own configuration dialog. Both paths build the list with valuesToSet, so
 * what is checked is what would be stored. A module without a settings table is fine as long as no
 * values were given.
 */
#include "run_settings.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace host {
namespace {

// The lambda takes an unsigned char because std::tolower is undefined for negative values other
// than EOF.
std::string lowered(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Compares only the part before '=', in any case, so "Speed=5" counts as giving "speed". A value
// without '=' is compared whole.
bool given(const std::vector<std::string>& values, const char* field) {
  return std::any_of(values.begin(), values.end(), [field](const std::string& pair) {
    return lowered(pair.substr(0, pair.find('='))) == lowered(field);
  });
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : "; ") + line;
  return text;
}

}  // namespace

// The given values keep their order and come first. Unless stored values are to be kept, "Speed=5"
// with fields speed (default 3) and count (default 10) becomes "Speed=5", "count=10".
std::vector<std::string> valuesToSet(const DvSettingsTable& table,
                                     const std::vector<std::string>& values, UnsetFields unset) {
  std::vector<std::string> all = values;
  if (unset == UnsetFields::keepStored) return all;
  for (ULONG i = 0; i < table.fieldCount; ++i) {
    const DvSettingsField& field = table.fields[i];
    // The enabled flag is the host's choice, not an option of XScreenSaver's.
    if (field.controlId == 0 || std::strcmp(field.name, "enabled") == 0) continue;
    if (!given(values, field.name)) {
      all.push_back(std::string(field.name) + "=" + std::to_string(field.defaultValue));
    }
  }
  return all;
}

// Only works out the dialog actions and drops them, so nothing is stored; the result says whether
// they could be worked out.
bool checkRunSettings(SaverModule& module, const std::vector<std::string>& values,
                      UnsetFields unset, std::string& error) {
  const DvSettingsTable* table = module.settingsTable();
  const DvDialog* dialog = module.configurationDialog();
  if (table == nullptr || dialog == nullptr) {
    if (values.empty()) return true;
    error = module.name() + " keeps no settings";
    return false;
  }
  return actionsForValues(*table, *dialog, valuesToSet(*table, values, unset), error).has_value();
}

SetOutcome::Kind storeRunSettings(SaverModule& module, const std::vector<std::string>& values,
                                  UnsetFields unset, std::string& error, std::string& notKept) {
  const DvSettingsTable* table = module.settingsTable();
  if (table == nullptr) {
    if (values.empty()) return SetOutcome::Kind::stored;
    error = module.name() + " keeps no settings";
    return SetOutcome::Kind::usage;
  }
  const std::vector<std::string> all = valuesToSet(*table, values, unset);
  // With nothing to set, the dialog is not run at all.
  if (all.empty()) return SetOutcome::Kind::stored;
  const SetOutcome outcome = setThroughDialog(module, all);
  switch (outcome.kind) {
    case SetOutcome::Kind::stored:
      break;
    // Reported through notKept and not error, because the settings still apply to this run. This
    // outcome has to carry at least one message, as front() needs one.
    case SetOutcome::Kind::notStored:
      notKept =
          module.resourceTitle() +
          ": the settings given apply to this run but were not kept: " + outcome.messages.front();
      break;
    case SetOutcome::Kind::refused:
      error = module.resourceTitle() + " refused the settings: " + joined(outcome.messages);
      break;
    case SetOutcome::Kind::usage:
    case SetOutcome::Kind::failed:
      error = joined(outcome.messages);
      break;
  }
  return outcome.kind;
}

}  // namespace host
