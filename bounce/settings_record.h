// Caromel's settings record and the one table of its fields: their names, ranges,
// defaults and dialog controls.
#pragma once

#include <iterator>

#include "frame/settings_record.h"

#define IDC_LINE_COUNT 3002u
#define IDC_COLOUR_RUN 3003u
#define IDC_BLANK_FIRST 3004u

// Little-endian 32-bit words, stored in the profile byte for byte.
struct MODULE_SETTINGS {
  frame::SettingsHead head;
  LONG lineCount;
  LONG colourRun;
  LONG blankFirst;
};

namespace bounce {

constexpr DvSettingsField lineCountField = frame::numberField(
    "lineCount", offsetof(MODULE_SETTINGS, lineCount), 1, 100, 32, IDC_LINE_COUNT);
constexpr DvSettingsField colourRunField = frame::numberField(
    "colourRun", offsetof(MODULE_SETTINGS, colourRun), 1, 50, 10, IDC_COLOUR_RUN);
constexpr DvSettingsField blankFirstField =
    frame::flagField("blankFirst", offsetof(MODULE_SETTINGS, blankFirst), 0, IDC_BLANK_FIRST);

constexpr DvSettingsField settingsFields[] = {frame::versionField,  frame::enabledField,
                                              frame::speedField(2), lineCountField,
                                              colourRunField,       blankFirstField};
constexpr DvSettingsTable settingsTable = frame::settingsTableOf<MODULE_SETTINGS>(settingsFields);

}  // namespace bounce
