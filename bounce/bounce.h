// Caromel: a trail of thick lines that bounce off the screen edges.
#pragma once

#include "frame/frame.h"
#include "settings_record.h"

namespace bounce {

extern MODULE_SETTINGS moduleSettings;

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
