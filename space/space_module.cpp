// What the frame needs to know of Astrevo: its record and table, thread and resources.
#include "space.h"

MODULE_SETTINGS space::moduleSettings{};

const frame::ModuleDefinition frame::moduleDefinition{
    &space::moduleSettings,   &space::settingsTable, space::flyStars,          space::moduleStrings,
    space::moduleStringCount, space::moduleDialogs,  space::moduleDialogCount, space::moduleIcons,
    space::moduleIconCount,   &space::dialogTable,
};
