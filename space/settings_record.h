// Astrevo's settings record and its fields: their names, ranges, defaults and dialog
// controls. The table of them lies beside the module's definition.
#pragma once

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

// The one record, which the frame loads and stores and the drawing thread reads.
extern MODULE_SETTINGS moduleSettings;

}  // namespace space
