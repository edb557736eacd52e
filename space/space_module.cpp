// What the frame needs to know of Astrevo: its record, defaults, thread and resources.
#include "space.h"

MODULE_SETTINGS space::moduleSettings{};
const MODULE_SETTINGS space::defaultSettings{SETTINGS_VERSION, 1, 4, 32};

const frame::ModuleDefinition frame::moduleDefinition{
    &space::moduleSettings, sizeof(MODULE_SETTINGS),  &space::defaultSettings,
    space::flyStars,        space::moduleStrings,     space::moduleStringCount,
    space::moduleDialogs,   space::moduleDialogCount, space::moduleIcons,
    space::moduleIconCount, &space::dialogTable,
};
