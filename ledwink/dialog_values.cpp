// Ledwink's own value in its configuration dialog: the blinking pattern's list.
#include <cstddef>

#include "ledwink.h"

namespace ledwink {
namespace {

const char* const patternNames[] = {"Random Flash", "Real Random", "In Line", "Walking One",
                                    "Synchronous Blink"};

const frame::DialogValue values[] = {
    {IDC_PATTERN, offsetof(MODULE_SETTINGS, pattern), frame::DialogValue::Control::list, 0, 4,
     nullptr, patternNames, sizeof patternNames / sizeof patternNames[0]},
};

}  // namespace

const frame::DialogTable dialogTable{values, sizeof values / sizeof values[0]};

}  // namespace ledwink
