// The settings record; the frame loads and stores it, the drawing thread reads it.
#include "tessmap.h"

MODULE_SETTINGS tessmap::moduleSettings{};
const MODULE_SETTINGS tessmap::defaultSettings{SETTINGS_VERSION, 1, 4, tessmap::defaultPoints};
