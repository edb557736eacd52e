// What the frame needs to know of Caromel: its record and table, thread and resources.
#include "bounce.h"

MODULE_SETTINGS bounce::moduleSettings{};

const frame::ModuleDefinition frame::moduleDefinition{
    &bounce::moduleSettings,   &bounce::settingsTable,    bounce::drawLineTrail,
    bounce::moduleStrings,     bounce::moduleStringCount, bounce::moduleDialogs,
    bounce::moduleDialogCount, bounce::moduleIcons,       bounce::moduleIconCount,
    &bounce::dialogTable,
};
