// Ledwink's settings record and its fields: their names, ranges, defaults, dialog
// controls and the names of the patterns. The table of them lies beside the module's
// definition.
#pragma once

#include "frame/settings_record.h"

#define IDC_PATTERN 3006u

// Pattern numbers, as the configuration dialog's list offers them.
#define PATTERN_RANDOM_FLASH 0
#define PATTERN_REAL_RANDOM 1
#define PATTERN_IN_LINE 2
#define PATTERN_WALKING_ONE 3
#define PATTERN_SYNCHRONOUS_BLINK 4

namespace ledwink {

// Little-endian 32-bit words, stored in the profile byte for byte.
struct MODULE_SETTINGS {
  frame::SettingsHead head;
  LONG pattern;
};

constexpr const char* patternNames[] = {"Random Flash", "Real Random", "In Line", "Walking One",
                                        "Synchronous Blink"};

constexpr DvSettingsField patternField = frame::listField(
    "pattern", offsetof(MODULE_SETTINGS, pattern), patternNames, PATTERN_WALKING_ONE, IDC_PATTERN);

// The one record, which the frame loads and stores and the drawing thread reads.
extern MODULE_SETTINGS moduleSettings;

}  // namespace ledwink
