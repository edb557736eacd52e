// Tessmap, as the frame knows it: its definition, with the table of its settings.
#include "dialog.h"
#include "frame/module_definition.h"
#include "icon.h"
#include "map_cycle.h"
#include "settings_record.h"

namespace tessmap {

MODULE_SETTINGS moduleSettings{};

// In record order, the common head first.
constexpr DvSettingsField settingsFields[] = {frame::versionField, frame::enabledField,
                                              frame::speedField(4), pointsField};

}  // namespace tessmap

constinit const frame::ModuleDefinition frame::moduleDefinition{
    .title = "Tessmap",
    .record = &tessmap::moduleSettings,
    .settings = frame::settingsTableOf<MODULE_SETTINGS>(tessmap::settingsFields),
    .drawingThread = tessmap::drawMaps,
    .icon = tessmap::iconImages,
    .dialog = tessmap::dialogItems,
    .dialogValues = tessmap::dialogValues,
};
