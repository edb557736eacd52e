/*
 * Turns a stored settings record into one line of text. describeRecord() walks the module's
 * settings table, reads a 32-bit word at each field's offset and lets formatValue() word it by the
 * field's kind. Without a table, or when the size differs from the table's, the bytes are shown in
 * hex instead.
 */
#include "profile_records.h"

#include <cstdio>
#include <span>

#include "hex_text.h"

namespace host {
namespace {

// Reads four bytes, lowest first, whatever the machine's byte order: 01 02 00 00 gives 0x0201, or
// 513. The caller makes sure that offset + 4 lies within the data.
int32_t wordAt(std::span<const uint8_t> data, size_t offset) {
  const uint32_t word = uint32_t{data[offset]} | uint32_t{data[offset + 1]} << 8 |
                        uint32_t{data[offset + 2]} << 16 | uint32_t{data[offset + 3]} << 24;
  return static_cast<int32_t>(word);
}

std::string hexWord(int32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08x", static_cast<uint32_t>(value));
  return text;
}

bool inRange(const DvSettingsField& field, int32_t value) {
  return value >= field.low && value <= field.high;
}

std::string outsideRange(const DvSettingsField& field) {
  return " (outside " + std::to_string(field.low) + ".." + std::to_string(field.high) + ")";
}

// A flag is on for any nonzero word, so it has no value outside its range.
std::string formatValue(const DvSettingsField& field, int32_t value) {
  switch (field.kind) {
    case DV_FIELD_VERSION:
      if (value == field.defaultValue) return hexWord(value);
      return hexWord(value) + " (not " + hexWord(field.defaultValue) + ": the module replaces it)";
    case DV_FIELD_FLAG:
      return std::to_string(value);
    case DV_FIELD_LIST:
      if (!inRange(field, value)) return std::to_string(value) + outsideRange(field);
      // The value itself indexes entries, not its distance from field.low, so it is checked
      // against entryCount even when it is in range. Without a label the bare number is shown.
      if (field.entries == nullptr || value < 0 || static_cast<ULONG>(value) >= field.entryCount) {
        return std::to_string(value);
      }
      return std::to_string(value) + " (" + field.entries[value] + ")";
    case DV_FIELD_NUMBER:
      break;
  }
  return std::to_string(value) + (inRange(field, value) ? "" : outsideRange(field));
}

}  // namespace

std::string describeRecord(const std::string& key, const std::vector<uint8_t>& data,
                           const DvSettingsTable* table) {
  if (table == nullptr) {
    return key + ": " + std::to_string(data.size()) + " bytes " + hexOf(data);
  }
  if (data.size() != table->recordSize) {
    return key + ": " + std::to_string(data.size()) + " bytes, not " +
           std::to_string(table->recordSize) + " (the module replaces it): " + hexOf(data);
  }
  std::string text = key + ":";
  for (ULONG i = 0; i < table->fieldCount; ++i) {
    const DvSettingsField& field = table->fields[i];
    // Testing the offset first keeps the unsigned subtraction from wrapping. In a 10-byte record a
    // field at offset 6 is shown, while one at offset 8 has only 2 bytes left and is skipped.
    if (field.offset > data.size() || data.size() - field.offset < 4) continue;
    text += std::string(" ") + field.name + "=" + formatValue(field, wordAt(data, field.offset));
  }
  return text;
}

}  // namespace host
