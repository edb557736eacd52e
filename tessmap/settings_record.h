// Tessmap's settings record and its fields: their names, ranges, defaults and dialog
// controls. The table of them lies beside the module's definition.
#pragma once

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

// The one record, which the frame loads and stores and the drawing thread reads.
extern MODULE_SETTINGS moduleSettings;

}  // namespace tessmap
