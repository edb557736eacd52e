// Caromel: a trail of thick lines that bounce off the screen edges.
#pragma once

#include "frame/frame.h"

#define IDC_LINE_COUNT 3002u
#define IDC_COLOUR_RUN 3003u
#define IDC_BLANK_FIRST 3004u

// Little-endian 32-bit words, stored in the profile byte for byte.
struct MODULE_SETTINGS {
  ULONG version;
  LONG enabled;
  LONG speed;
  LONG lineCount;
  LONG colourRun;
  LONG blankFirst;
};
static_assert(sizeof(MODULE_SETTINGS) == 24, "the stored record is 24 bytes");

namespace bounce {

constexpr LONG minColourRun = 1;
constexpr LONG maxColourRun = 50;

extern MODULE_SETTINGS moduleSettings;
extern const MODULE_SETTINGS defaultSettings;

// The drawing thread's entry.
void drawLineTrail(void*);

constexpr ULONG moduleStringCount = 1;
constexpr ULONG moduleIconCount = 1;
constexpr ULONG moduleDialogCount = 1;
extern const DvString moduleStrings[moduleStringCount];
extern const DvIcon moduleIcons[moduleIconCount];
extern const DvDialog moduleDialogs[moduleDialogCount];
extern const frame::DialogTable dialogTable;

}  // namespace bounce
