/*
 * Turns FIELD=VALUE texts into user actions and plays them through the module's own dialog. Each
 * name is looked up in the settings table, and the class of the field's control decides how its
 * value is read. Every text is converted before the dialog runs, so one bad value means that no
 * action is played. Afterwards the dialog's result, the script's problems, the recorded message
 * boxes and the store watch together make up the outcome.
 */
#include "dialogs/set_values.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "dormivue/dialog_presenter.h"
#include "platform_messages.h"
#include "store_outcome.h"

namespace host {
namespace {

const DvDialogItem* itemOf(const DvDialog& dialog, ULONG id) {
  // The search begins at item 1, so the id of item 0 never matches a field.
  for (ULONG i = 1; i < dialog.itemCount; ++i) {
    if (dialog.items[i].id == id) return &dialog.items[i];
  }
  return nullptr;
}

bool isClass(const DvDialogItem& item, const char* cls) {
  return item.controlClass != nullptr && std::strcmp(item.controlClass, cls) == 0;
}

// Fields with a control in the dialog; the version has none.
const DvSettingsField* settableField(const DvSettingsTable& table, const DvDialog& dialog,
                                     std::string_view name) {
  for (ULONG i = 0; i < table.fieldCount; ++i) {
    const DvSettingsField& field = table.fields[i];
    if (field.controlId != 0 && itemOf(dialog, field.controlId) != nullptr && name == field.name) {
      return &field;
    }
  }
  return nullptr;
}

// The sizes are compared first, since std::equal takes its length from a and would otherwise read
// past a shorter b.
bool equalIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// Accepts "-5" and "007"; refuses an empty text, a lone "-" and "+5".
bool isNumberText(std::string_view text) {
  const std::string_view digits = !text.empty() && text[0] == '-' ? text.substr(1) : text;
  return !digits.empty() &&
         std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A small whole number, for the ticks and entries; nothing when the text is not one.
std::optional<LONG> smallNumber(std::string_view text) {
  // Six characters at most keep the value between -99999 and 999999, so std::stol cannot overflow
  // and throw.
  if (!isNumberText(text) || text.size() > 6) return std::nullopt;
  return static_cast<LONG>(std::stol(std::string(text)));
}

std::optional<bool> flagValue(std::string_view text) {
  if (text == "1" || equalIgnoringCase(text, "on")) return true;
  if (text == "0" || equalIgnoringCase(text, "off")) return false;
  return std::nullopt;
}

// Names are tried before numbers, so a name made of digits wins: with entries "10", "20" and "1",
// the text "1" chooses entry 2, not entry 1.
std::optional<LONG> entryValue(const DvSettingsField& field, std::string_view text) {
  for (ULONG i = 0; i < field.entryCount; ++i) {
    if (equalIgnoringCase(text, field.entries[i])) return static_cast<LONG>(i);
  }
  const std::optional<LONG> number = smallNumber(text);
  if (number && *number >= 0 && *number < static_cast<LONG>(field.entryCount)) return number;
  return std::nullopt;
}

// Two entries named slow and fast give: 0 "slow", 1 "fast".
std::string entryList(const DvSettingsField& field) {
  std::string list;
  for (ULONG i = 0; i < field.entryCount; ++i) {
    list += (i == 0 ? "" : ", ") + std::to_string(i) + " \"" + field.entries[i] + "\"";
  }
  return list;
}

// The action for one field, or the reason its value does not fit.
std::optional<UserAction> actionFor(const DvSettingsField& field, const DvDialogItem& item,
                                    std::string_view text, std::string& error) {
  const std::string name = field.name;
  if (isClass(item, WC_BUTTON)) {
    if (const auto on = flagValue(text)) return UserAction::tick(field.controlId, *on);
    error = name + " takes 0 or 1 (or off and on), not \"" + std::string(text) + "\"";
  } else if (isClass(item, WC_SLIDER)) {
    const auto tick = smallNumber(text);
    // The limits themselves are allowed: with low 1 and high 10, "10" passes, while "11" and
    // "fast" both get the message that names the range.
    if (tick && *tick >= field.low && *tick <= field.high) {
      return UserAction::moveSlider(field.controlId, *tick);
    }
    error = name + " takes " + std::to_string(field.low) + " to " + std::to_string(field.high) +
            ", not \"" + std::string(text) + "\"";
  } else if (isClass(item, WC_COMBOBOX)) {
    if (const auto entry = entryValue(field, text)) {
      return UserAction::choose(field.controlId, *entry);
    }
    error = name + " takes one of " + entryList(field) + ", not \"" + std::string(text) + "\"";
  } else if (isClass(item, WC_SPINBUTTON)) {
    // Typed as given: the module's own check answers a number outside its range.
    if (isNumberText(text)) return UserAction::type(field.controlId, std::string(text));
    error = name + " takes a whole number, not \"" + std::string(text) + "\"";
  } else {
    error = name + " has no control this command can set";
  }
  return std::nullopt;
}

SetOutcome usage(std::string message) {
  return {SetOutcome::Kind::usage, {std::move(message)}};
}
SetOutcome failure(std::string message) {
  return {SetOutcome::Kind::failed, {std::move(message)}};
}

}  // namespace

std::string settableFields(const DvSettingsTable& table, const DvDialog& dialog) {
  std::string names;
  for (ULONG i = 0; i < table.fieldCount; ++i) {
    const DvSettingsField& field = table.fields[i];
    if (field.controlId == 0 || itemOf(dialog, field.controlId) == nullptr) continue;
    names += (names.empty() ? "" : ", ") + std::string(field.name);
  }
  return names;
}

std::optional<std::vector<UserAction>> actionsForValues(const DvSettingsTable& table,
                                                        const DvDialog& dialog,
                                                        const std::vector<std::string>& values,
                                                        std::string& error) {
  std::vector<UserAction> actions;
  for (const std::string& value : values) {
    // Only the first equals sign splits the text, so "a=b=c" sets field "a" to "b=c", and "a="
    // passes an empty value on to the field's check.
    const size_t equals = value.find('=');
    if (equals == std::string::npos) {
      error = "--set wants FIELD=VALUE, not \"" + value +
              "\" (fields: " + settableFields(table, dialog) + ")";
      return std::nullopt;
    }
    const std::string name = value.substr(0, equals);
    const DvSettingsField* field = settableField(table, dialog, name);
    if (field == nullptr) {
      error = "no field \"" + name + "\" to set (fields: " + settableFields(table, dialog) + ")";
      return std::nullopt;
    }
    const auto action =
        actionFor(*field, *itemOf(dialog, field->controlId), value.substr(equals + 1), error);
    if (!action) return std::nullopt;
    // A field given twice gets two actions, played in the order of the command line.
    actions.push_back(*action);
  }
  return actions;
}

SetOutcome setThroughDialog(SaverModule& module, const std::vector<std::string>& values) {
  const DvSettingsTable* table = module.settingsTable();
  const DvDialog* dialog = module.configurationDialog();
  if (table == nullptr || dialog == nullptr) {
    return failure(module.name() + " has no configuration dialog");
  }
  std::string error;
  auto actions = actionsForValues(*table, *dialog, values, error);
  if (!actions) return usage(error);
  // Enter goes last, when all values are in their controls; it presses the default push button.
  actions->push_back(UserAction::enterKey());
  ScriptedPresenter presenter(std::move(*actions));
  HeldPlatformMessages held;
  // The watch must exist before the dialog runs, because it is asked afterwards whether the values
  // reached the store.
  const StoreWatch watch(module.profileApp(), module.resourceTitle());
  dv::setDialogPresenter(&presenter);
  const ULONG result = module.configure();
  // The presenter is a local object, so it is unregistered before any of the returns below can end
  // its life.
  dv::setDialogPresenter(nullptr);
  // An action that could not be played decides the outcome before the dialog's result is looked
  // at, and only the first such problem is passed on.
  if (!presenter.problems().empty()) return failure(presenter.problems().front());
  SetOutcome outcome;
  for (const MessageBoxRecord& box : presenter.messageBoxes()) {
    outcome.messages.push_back(box.caption + ": " + box.text);
  }
  if (result == 1) {
    const std::optional<std::string> notStored = watch.whyNotStored();
    outcome.kind = notStored ? SetOutcome::Kind::notStored : SetOutcome::Kind::stored;
    if (notStored) {
      // This one line replaces the message boxes gathered above, and the held platform lines are
      // dropped so that the same failure is not told twice.
      outcome.messages = {*notStored};
      held.drop();
    }
  } else if (result == DID_ERROR) {
    const std::string why = dv::lastDialogError();
    outcome = failure(
        "the dialog could not be run" +
        (why.empty() ? std::string(" (the module's settings are not loaded)") : ": " + why));
  } else {
    // Any result other than 1 and DID_ERROR ends here, with the message boxes gathered above as
    // the explanation.
    outcome.kind = SetOutcome::Kind::refused;
  }
  return outcome;
}

}  // namespace host
