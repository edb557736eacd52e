// Astrevo: white stars that fly out of the middle of the screen.
#pragma once

#include "frame/frame.h"
#include "settings_record.h"

namespace space {

extern MODULE_SETTINGS moduleSettings;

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
