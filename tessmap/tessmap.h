// Tessmap: what its parts share with the frame: record, thread and dialog.
#pragma once

#include "frame/frame.h"
#include "settings_record.h"

namespace tessmap {

extern MODULE_SETTINGS moduleSettings;

// The drawing thread's entry.
void drawMaps(void*);

constexpr ULONG moduleDialogCount = 1;
extern const DvDialog moduleDialogs[moduleDialogCount];
extern const frame::DialogTable dialogTable;

}  // namespace tessmap
