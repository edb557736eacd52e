// Caromel's settings record and its fields: their names, ranges, defaults and dialog
// controls. The table of them lies beside the module's definition.
#pragma once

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

// The one record, which the frame loads and stores and the drawing thread reads.
extern MODULE_SETTINGS moduleSettings;

}  // namespace bounce
