// The settings record; the frame loads and stores it from its table, the drawing
// thread reads it.
#include "tessmap.h"

MODULE_SETTINGS tessmap::moduleSettings{};
