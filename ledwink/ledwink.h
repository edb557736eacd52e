// Ledwink: blanks the screen and blinks the keyboard's lock lights.
#pragma once

#include "frame/frame.h"

#define IDC_PATTERN 3006u

// Pattern numbers, as the configuration dialog's list offers them.
#define PATTERN_RANDOM_FLASH 0
#define PATTERN_REAL_RANDOM 1
#define PATTERN_IN_LINE 2
#define PATTERN_WALKING_ONE 3
#define PATTERN_SYNCHRONOUS_BLINK 4

namespace ledwink {

struct MODULE_SETTINGS {
  ULONG version;
  LONG enabled;
  LONG speed;
  LONG pattern;
};
static_assert(sizeof(MODULE_SETTINGS) == 16, "the stored record is 16 bytes");

extern MODULE_SETTINGS moduleSettings;

// The drawing thread.
void blinkLights(void*);

// Resources: the title string, the icon and the configuration dialog.
constexpr ULONG moduleStringCount = 1;
constexpr ULONG moduleIconCount = 1;
constexpr ULONG moduleDialogCount = 1;
extern const DvString moduleStrings[moduleStringCount];
extern const DvIcon moduleIcons[moduleIconCount];
extern const DvDialog moduleDialogs[moduleDialogCount];
extern const frame::DialogTable dialogTable;

}  // namespace ledwink
