#include "run_settings.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>

#include "dormivue/profile.h"

namespace host {
namespace {

std::string lowered(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The fields a user sets; the version mark and the host's enabled flag are not.
bool settable(const DvSettingsField& field) {
  return field.kind != DV_FIELD_VERSION && std::strcmp(field.name, "enabled") != 0;
}

const DvSettingsField* fieldNamed(const DvSettingsTable& table, const std::string& name) {
  for (ULONG i = 0; i < table.fieldCount; ++i) {
    const DvSettingsField& field = table.fields[i];
    if (settable(field) && lowered(field.name) == lowered(name)) return &field;
  }
  return nullptr;
}

std::string fieldNames(const DvSettingsTable& table) {
  std::string names;
  for (ULONG i = 0; i < table.fieldCount; ++i) {
    if (!settable(table.fields[i])) continue;
    names += (names.empty() ? "" : ", ") + std::string(table.fields[i].name);
  }
  return names;
}

std::string rangeOf(const DvSettingsField& field) {
  std::string range = std::to_string(field.low) + ".." + std::to_string(field.high);
  if (field.kind == DV_FIELD_FLAG) return "0/1, on/off";
  if (field.kind != DV_FIELD_LIST) return range;
  for (ULONG i = 0; i < field.entryCount; ++i) range += std::string(", ") + field.entries[i];
  return range;
}

std::optional<LONG> wordFor(const DvSettingsField& field, const std::string& text) {
  const std::string word = lowered(text);
  if (field.kind == DV_FIELD_FLAG) {
    if (word == "on" || word == "true") return 1;
    if (word == "off" || word == "false") return 0;
  }
  if (field.kind == DV_FIELD_LIST) {
    for (ULONG i = 0; i < field.entryCount; ++i) {
      if (lowered(field.entries[i]) == word) return static_cast<LONG>(i);
    }
  }
  LONG value = 0;
  const char* end = text.data() + text.size();
  const auto [rest, failure] = std::from_chars(text.data(), end, value);
  if (failure != std::errc() || rest != end) return std::nullopt;
  return value;
}

void putDefault(std::vector<uint8_t>& record, const DvSettingsField& field) {
  std::memcpy(record.data() + field.offset, &field.defaultValue, sizeof(LONG));
}

// The stored record (all defaults when there is none that fits, as the module would
// have it); with takeDefaults the settable fields start from their defaults, and the
// enabled flag stays as stored.
std::vector<uint8_t> recordBase(const DvSettingsTable& table, const std::string& profileApp,
                                const std::string& title, UnsetFields unset) {
  std::vector<uint8_t> record(table.recordSize);
  ULONG size = table.recordSize;
  const bool stored = PrfQueryProfileData(HINI_USERPROFILE, profileApp.c_str(), title.c_str(),
                                          record.data(), &size) &&
                      size == table.recordSize &&
                      std::memcmp(record.data(), &table.fields[0].defaultValue, sizeof(LONG)) == 0;
  for (ULONG i = 0; i < table.fieldCount; ++i) {
    const DvSettingsField& field = table.fields[i];
    if (!stored || (unset == UnsetFields::takeDefaults && settable(field))) {
      putDefault(record, field);
    }
  }
  return record;
}

}  // namespace

bool parseFieldValue(const DvSettingsField& field, const std::string& text, LONG& value,
                     std::string& error) {
  const std::optional<LONG> word = wordFor(field, text);
  if (!word || *word < field.low || *word > field.high) {
    error = std::string(field.name) + " takes " + rangeOf(field) + ", not \"" + text + "\"";
    return false;
  }
  value = *word;
  return true;
}

bool storeRunSettings(SaverModule& module, const std::string& profileApp,
                      const std::vector<std::string>& values, UnsetFields unset,
                      std::string& error) {
  if (values.empty() && unset == UnsetFields::keepStored) return true;
  const DvSettingsTable* table = module.settingsTable();
  if (table == nullptr) {
    if (values.empty()) return true;
    error = module.name() + " keeps no settings";
    return false;
  }
  const std::string title = module.resourceTitle();
  std::vector<uint8_t> record = recordBase(*table, profileApp, title, unset);
  for (const std::string& pair : values) {
    const size_t equals = pair.find('=');
    const DvSettingsField* field =
        equals == std::string::npos ? nullptr : fieldNamed(*table, pair.substr(0, equals));
    if (field == nullptr) {
      error = "--set " + pair + ": " + title + "'s fields are " + fieldNames(*table);
      return false;
    }
    LONG value = 0;
    if (!parseFieldValue(*field, pair.substr(equals + 1), value, error)) return false;
    std::memcpy(record.data() + field->offset, &value, sizeof value);
  }
  if (!PrfWriteProfileData(HINI_USERPROFILE, profileApp.c_str(), title.c_str(), record.data(),
                           table->recordSize)) {
    error = "cannot store " + title + "'s settings in the user profile";
    return false;
  }
  return true;
}

}  // namespace host
