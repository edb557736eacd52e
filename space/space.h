// Astrevo: white stars that fly out of the middle of the screen.
#pragma once

#include "frame/frame.h"

#define IDC_STAR_COUNT 3002u

// Little-endian 32-bit words, stored in the profile byte for byte.
struct MODULE_SETTINGS {
  ULONG version;
  LONG enabled;
  LONG speed;
  LONG starCount;
};
static_assert(sizeof(MODULE_SETTINGS) == 16, "the stored record is 16 bytes");

namespace space {

extern MODULE_SETTINGS moduleSettings;
extern const MODULE_SETTINGS defaultSettings;

// The drawing thread's entry.
void flyStars(void*);

constexpr ULONG moduleStringCount = 1;
constexpr ULONG moduleIconCount = 1;
constexpr ULONG moduleDialogCount = 1;
extern const DvString moduleStrings[moduleStringCount];
extern const DvIcon moduleIcons[moduleIconCount];
extern const DvDialog moduleDialogs[moduleDialogCount];
extern const frame::DialogTable dialogTable;

}  // namespace space
