// A module definition with no animation, for tests of the frame on its own.
#include "frame/frame.h"

namespace {

struct MODULE_SETTINGS {
  frame::SettingsHead head;
  LONG value;
};
MODULE_SETTINGS settings{};
constexpr DvSettingsField fields[] = {
    frame::versionField, frame::enabledField, frame::speedField(4),
    frame::numberField("value", offsetof(MODULE_SETTINGS, value), 0, 9, 0, 0)};
constexpr DvSettingsTable table = frame::settingsTableOf<MODULE_SETTINGS>(fields);
const DvString strings[] = {{IDS_TITLE, "Stand-in"}};

void drawNothing(void*) {}

}  // namespace

const frame::ModuleDefinition frame::moduleDefinition{
    &settings, &table, drawNothing, strings, 1, nullptr, 0, nullptr, 0, nullptr,
};
