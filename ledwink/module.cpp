// Ledwink, as the frame knows it: its definition, with the table of its settings.
#include "blinker.h"
#include "dialog.h"
#include "frame/module_definition.h"
#include "icon.h"
#include "settings_record.h"

namespace ledwink {

MODULE_SETTINGS moduleSettings{};

// In record order, the common head first.
constexpr DvSettingsField settingsFields[] = {frame::versionField, frame::enabledField,
                                              frame::speedField(4), patternField};

}  // namespace ledwink

constinit const frame::ModuleDefinition frame::moduleDefinition{
    .title = "Ledwink",
    .record = &ledwink::moduleSettings,
    .settings = frame::settingsTableOf<ledwink::MODULE_SETTINGS>(ledwink::settingsFields),
    .drawingThread = ledwink::blinkLights,
    .icon = ledwink::iconImages,
    .dialog = ledwink::dialogItems,
    .dialogValues = ledwink::dialogValues,
};
