// What the frame needs to know of Caromel: its record, defaults, thread and resources.
#include "bounce.h"

MODULE_SETTINGS bounce::moduleSettings{};
const MODULE_SETTINGS bounce::defaultSettings{SETTINGS_VERSION, 1, 2, 32, 10, 0};

const frame::ModuleDefinition frame::moduleDefinition{
    &bounce::moduleSettings, sizeof(MODULE_SETTINGS),   &bounce::defaultSettings,
    bounce::drawLineTrail,   bounce::moduleStrings,     bounce::moduleStringCount,
    bounce::moduleDialogs,   bounce::moduleDialogCount, bounce::moduleIcons,
    bounce::moduleIconCount, &bounce::dialogTable,
};
