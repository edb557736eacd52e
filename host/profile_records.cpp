#include "profile_records.h"

#include <array>
#include <cstdio>
#include <optional>
#include <span>

namespace host {
namespace {

constexpr uint32_t settingsVersion = 0x00010002;

struct Field {
  const char* name;
  int32_t low;
  int32_t high;
};

struct Layout {
  const char* title;
  std::vector<Field> tail;
};

const Field enabledField{"enabled", INT32_MIN, INT32_MAX};
const Field speedField{"speed", 0, 4};

const std::array<Layout, 4>& layouts() {
  static const std::array<Layout, 4> known{{
      {"Tessmap", {{"points", 5, 125}}},
      {"Caromel", {{"lineCount", 1, 100}, {"colourRun", 1, 50}, {"blankFirst", 0, 1}}},
      {"Astrevo", {{"starCount", 1, 50}}},
      {"Ledwink", {{"pattern", 0, 4}}},
  }};
  return known;
}

const char* const patternNames[] = {"Random Flash", "Real Random", "In Line", "Walking One",
                                    "Synchronous Blink"};

const Layout* layoutOf(const std::string& title) {
  for (const Layout& layout : layouts()) {
    if (title == layout.title) return &layout;
  }
  return nullptr;
}

size_t recordSize(const Layout& layout) {
  return 4 * (3 + layout.tail.size());
}

uint32_t wordAt(std::span<const uint8_t> data, size_t index) {
  const size_t at = index * 4;
  return uint32_t{data[at]} | uint32_t{data[at + 1]} << 8 | uint32_t{data[at + 2]} << 16 |
         uint32_t{data[at + 3]} << 24;
}

std::string hexOf(std::span<const uint8_t> data) {
  std::string text;
  char pair[3];
  for (const uint8_t byte : data) {
    std::snprintf(pair, sizeof pair, "%02x", byte);
    text += pair;
  }
  return text;
}

std::string formatField(const Field& field, int32_t value) {
  std::string text = std::string(" ") + field.name + "=" + std::to_string(value);
  if (value < field.low || value > field.high) {
    text += " (outside " + std::to_string(field.low) + ".." + std::to_string(field.high) + ")";
  }
  return text;
}

std::string describeKnown(const Layout& layout, std::span<const uint8_t> data) {
  char version[16];
  const uint32_t versionWord = wordAt(data, 0);
  std::snprintf(version, sizeof version, "0x%08x", versionWord);
  std::string text = layout.title + std::string(": version=") + version;
  if (versionWord != settingsVersion) text += " (not 0x00010002: the module replaces it)";
  text += formatField(enabledField, static_cast<int32_t>(wordAt(data, 1)));
  text += formatField(speedField, static_cast<int32_t>(wordAt(data, 2)));
  for (size_t i = 0; i < layout.tail.size(); ++i) {
    const auto value = static_cast<int32_t>(wordAt(data, 3 + i));
    text += formatField(layout.tail[i], value);
    if (std::string(layout.tail[i].name) == "pattern" && value >= 0 && value <= 4) {
      text += std::string(" (") + patternNames[value] + ")";
    }
  }
  return text;
}

}  // namespace

std::string describeRecord(const std::string& key, const std::vector<uint8_t>& data) {
  const Layout* layout = layoutOf(key);
  if (layout == nullptr) {
    return key + ": " + std::to_string(data.size()) + " bytes " + hexOf(data);
  }
  if (data.size() != recordSize(*layout)) {
    return key + ": " + std::to_string(data.size()) + " bytes, not " +
           std::to_string(recordSize(*layout)) + " (the module replaces it): " + hexOf(data);
  }
  return describeKnown(*layout, data);
}

}  // namespace host
