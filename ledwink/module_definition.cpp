// What the frame needs to know of Ledwink: its record and table, thread and resources.
#include "ledwink.h"

namespace ledwink {

MODULE_SETTINGS moduleSettings{};

}  // namespace ledwink

namespace frame {

const ModuleDefinition moduleDefinition{
    &ledwink::moduleSettings,   &ledwink::settingsTable,    ledwink::blinkLights,
    ledwink::moduleStrings,     ledwink::moduleStringCount, ledwink::moduleDialogs,
    ledwink::moduleDialogCount, ledwink::moduleIcons,       ledwink::moduleIconCount,
    &ledwink::dialogTable,
};

}  // namespace frame
