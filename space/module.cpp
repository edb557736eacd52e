// Astrevo, as the frame knows it: its definition, with the table of its settings.
#include "dialog.h"
#include "frame/module_definition.h"
#include "icon.h"
#include "settings_record.h"
#include "star_flight.h"

namespace space {

MODULE_SETTINGS moduleSettings{};

// In record order, the common head first.
constexpr DvSettingsField settingsFields[] = {frame::versionField, frame::enabledField,
                                              frame::speedField(4), starCountField};

}  // namespace space

constinit const frame::ModuleDefinition frame::moduleDefinition{
    .title = "Astrevo",
    .record = &space::moduleSettings,
    .settings = frame::settingsTableOf<MODULE_SETTINGS>(space::settingsFields),
    .drawingThread = space::flyStars,
    .icon = space::iconImages,
    .dialog = space::dialogItems,
    .dialogValues = space::dialogValues,
};
