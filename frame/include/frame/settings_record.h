// The settings record every module keeps: its common head, the table that describes
// each field, and the checks that hold a module's table to its record.
#pragma once

#include <algorithm>
#include <cstddef>
#include <type_traits>

#include "dormivue/module.h"

#define SETTINGS_VERSION 0x00010002u
#define IDC_ENABLED 3001u
#define IDC_SPEED 4001u

namespace frame {

// The head of every module's MODULE_SETTINGS, which holds it as its first member
// `head`; the frame reaches the head through the record's address.
struct SettingsHead {
  ULONG version;
  LONG enabled;
  LONG speed;
};

// The fields of a table by kind; `offset` is offsetof(MODULE_SETTINGS, member).
constexpr DvSettingsField numberField(const char* name, size_t offset, LONG low, LONG high,
                                      LONG defaultValue, ULONG controlId) {
  return {.name = name,
          .offset = static_cast<ULONG>(offset),
          .low = low,
          .high = high,
          .defaultValue = defaultValue,
          .controlId = controlId,
          .kind = DV_FIELD_NUMBER,
          .entries = nullptr,
          .entryCount = 0};
}
constexpr DvSettingsField ofKind(DvSettingsField field, DvFieldKind kind) {
  field.kind = kind;
  return field;
}
constexpr DvSettingsField flagField(const char* name, size_t offset, LONG defaultValue,
                                    ULONG controlId) {
  return ofKind(numberField(name, offset, 0, 1, defaultValue, controlId), DV_FIELD_FLAG);
}
template <size_t entryCount>
constexpr DvSettingsField listField(const char* name, size_t offset,
                                    const char* const (&entries)[entryCount], LONG defaultValue,
                                    ULONG controlId) {
  DvSettingsField field =
      ofKind(numberField(name, offset, 0, entryCount - 1, defaultValue, controlId), DV_FIELD_LIST);
  field.entries = entries;
  field.entryCount = entryCount;
  return field;
}

constexpr DvSettingsField versionField =
    ofKind(numberField("version", offsetof(SettingsHead, version), SETTINGS_VERSION,
                       SETTINGS_VERSION, SETTINGS_VERSION, 0),
           DV_FIELD_VERSION);
constexpr DvSettingsField enabledField =
    flagField("enabled", offsetof(SettingsHead, enabled), 1, IDC_ENABLED);
constexpr DvSettingsField speedField(LONG defaultSpeed) {
  return numberField("speed", offsetof(SettingsHead, speed), 0, 4, defaultSpeed, IDC_SPEED);
}

// Where a drawing thread uses a value: a stored one outside the range comes only from
// a profile changed by other means.
constexpr LONG clampToField(LONG value, const DvSettingsField& field) {
  return std::clamp(value, field.low, field.high);
}

template <class Record>
constexpr bool isSettingsRecord =
    std::is_standard_layout_v<Record>&& std::is_trivially_copyable_v<Record>&&
        std::is_same_v<decltype(Record::head), SettingsHead>&& offsetof(Record, head) == 0;

// A table that covers its record word by word, head first, with defaults in range
// and a name for every entry of a list.
constexpr bool tableFitsRecord(const DvSettingsTable& table, size_t recordSize) {
  if (table.recordSize != recordSize || table.fieldCount * 4 != recordSize) return false;
  if (table.fieldCount < 3) return false;
  const DvSettingsField head[] = {versionField, enabledField};
  for (ULONG i = 0; i < 2; ++i) {
    if (table.fields[i].offset != head[i].offset || table.fields[i].kind != head[i].kind) {
      return false;
    }
  }
  for (ULONG i = 0; i < table.fieldCount; ++i) {
    const DvSettingsField& f = table.fields[i];
    if (f.offset != 4 * i || f.low > f.high) return false;
    if (f.defaultValue < f.low || f.defaultValue > f.high) return false;
    const bool listed = f.kind == DV_FIELD_LIST;
    if (listed != (f.entries != nullptr)) return false;
    if (listed && (f.low != 0 || f.high + 1 != static_cast<LONG>(f.entryCount))) return false;
    if (f.kind == DV_FIELD_FLAG && (f.low != 0 || f.high != 1)) return false;
  }
  return true;
}

// A module's table of its Record; a table that does not fit stops the build.
template <class Record, size_t fieldCount>
consteval DvSettingsTable settingsTableOf(const DvSettingsField (&fields)[fieldCount]) {
  static_assert(isSettingsRecord<Record>, "the record must start with its head");
  const DvSettingsTable table{sizeof(Record), fields, fieldCount};
  if (!tableFitsRecord(table, sizeof(Record))) throw "the table does not fit the record";
  return table;
}

}  // namespace frame
