// Caromel, as the frame knows it: its definition, with the table of its settings.
#include "dialog.h"
#include "frame/module_definition.h"
#include "icon.h"
#include "line_trail.h"
#include "settings_record.h"

namespace bounce {

MODULE_SETTINGS moduleSettings{};

// In record order, the common head first.
constexpr DvSettingsField settingsFields[] = {frame::versionField,  frame::enabledField,
                                              frame::speedField(2), lineCountField,
                                              colourRunField,       blankFirstField};

}  // namespace bounce

constinit const frame::ModuleDefinition frame::moduleDefinition{
    .title = "Caromel",
    .record = &bounce::moduleSettings,
    .settings = frame::settingsTableOf<MODULE_SETTINGS>(bounce::settingsFields),
    .drawingThread = bounce::drawLineTrail,
    .icon = bounce::iconImages,
    .dialog = bounce::dialogItems,
    .dialogValues = bounce::dialogValues,
};
