// Astrevo's settings record and the one table of its fields: their names, ranges,
// defaults and dialog controls.
#pragma once

#include <iterator>

#include "frame/settings_record.h"

#define IDC_STAR_COUNT 3002u

// Little-endian 32-bit words, stored in the profile byte for byte.
struct MODULE_SETTINGS {
  frame::SettingsHead head;
  LONG starCount;
};

namespace space {

constexpr DvSettingsField starCountField = frame::numberField(
    "starCount", offsetof(MODULE_SETTINGS, starCount), 1, 50, 32, IDC_STAR_COUNT);

constexpr DvSettingsField settingsFields[] = {frame::versionField, frame::enabledField,
                                              frame::speedField(4), starCountField};
constexpr DvSettingsTable settingsTable = frame::settingsTableOf<MODULE_SETTINGS>(settingsFields);

}  // namespace space
