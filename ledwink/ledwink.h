// Ledwink: blanks the screen and blinks the keyboard's lock lights.
#pragma once

#include "frame/frame.h"
#include "settings_record.h"

namespace ledwink {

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
