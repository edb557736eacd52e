// Tessmap: dialog identities and the settings record.
#pragma once

#include "frame/frame.h"

#define IDC_POINTS 3002u

// Little-endian 32-bit words, stored in the profile byte for byte.
struct MODULE_SETTINGS {
  ULONG version;
  LONG enabled;
  LONG speed;
  LONG points;
};
static_assert(sizeof(MODULE_SETTINGS) == 16);

namespace tessmap {

constexpr LONG defaultPoints = 60;
constexpr LONG minPoints = 5;
constexpr LONG maxPoints = 125;

extern MODULE_SETTINGS moduleSettings;
extern const MODULE_SETTINGS defaultSettings;

// The drawing thread's entry.
void drawMaps(void*);

constexpr ULONG moduleDialogCount = 1;
extern const DvDialog moduleDialogs[moduleDialogCount];
extern const frame::DialogTable dialogTable;

}  // namespace tessmap
