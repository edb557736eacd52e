// Tessmap's settings record and the one table of its fields: their names, ranges,
// defaults and dialog controls.
#pragma once

#include <iterator>

#include "frame/settings_record.h"

#define IDC_POINTS 3002u

// Little-endian 32-bit words, stored in the profile byte for byte.
struct MODULE_SETTINGS {
  frame::SettingsHead head;
  LONG points;
};

namespace tessmap {

// The range also keeps site and corner numbers within one byte.
constexpr DvSettingsField pointsField =
    frame::numberField("points", offsetof(MODULE_SETTINGS, points), 5, 125, 60, IDC_POINTS);

constexpr DvSettingsField settingsFields[] = {frame::versionField, frame::enabledField,
                                              frame::speedField(4), pointsField};
constexpr DvSettingsTable settingsTable = frame::settingsTableOf<MODULE_SETTINGS>(settingsFields);

}  // namespace tessmap
