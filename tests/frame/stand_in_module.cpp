// A module definition with no animation, icon or dialog, for tests of the frame on
// its own.
#include "frame/frame.h"
#include "frame/module_definition.h"

namespace {

struct MODULE_SETTINGS {
  frame::SettingsHead head;
  LONG value;
};
MODULE_SETTINGS settings{};
constexpr DvSettingsField fields[] = {
    frame::versionField, frame::enabledField, frame::speedField(4),
    frame::numberField("value", offsetof(MODULE_SETTINGS, value), 0, 9, 0, 0)};

void drawNothing(void*) {}

}  // namespace

constinit const frame::ModuleDefinition frame::moduleDefinition{
    .title = "Stand-in",
    .record = &settings,
    .settings = frame::settingsTableOf<MODULE_SETTINGS>(fields),
    .drawingThread = drawNothing,
};
