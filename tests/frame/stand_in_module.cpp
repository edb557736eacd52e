// A module definition with no animation, for tests of the frame on its own.
#include "frame/frame.h"

namespace {

struct MODULE_SETTINGS {
  ULONG version;
  LONG enabled;
  LONG speed;
  LONG value;
};
MODULE_SETTINGS settings{};
const MODULE_SETTINGS defaults{SETTINGS_VERSION, 1, 4, 0};
const DvString strings[] = {{IDS_TITLE, "Stand-in"}};

void drawNothing(void*) {}

}  // namespace

const frame::ModuleDefinition frame::moduleDefinition{
    &settings, sizeof settings, &defaults, drawNothing, strings, 1, nullptr, 0, nullptr, 0, nullptr,
};
