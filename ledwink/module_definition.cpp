// What the frame needs to know of Ledwink: its record, defaults, thread and resources.
#include "ledwink.h"

namespace ledwink {

MODULE_SETTINGS moduleSettings{};

namespace {
const MODULE_SETTINGS defaultSettings{SETTINGS_VERSION, 1, 4, PATTERN_WALKING_ONE};
}  // namespace

}  // namespace ledwink

namespace frame {

const ModuleDefinition moduleDefinition{
    &ledwink::moduleSettings,  sizeof(ledwink::MODULE_SETTINGS),
    &ledwink::defaultSettings, ledwink::blinkLights,
    ledwink::moduleStrings,    ledwink::moduleStringCount,
    ledwink::moduleDialogs,    ledwink::moduleDialogCount,
    ledwink::moduleIcons,      ledwink::moduleIconCount,
    &ledwink::dialogTable,
};

}  // namespace frame
