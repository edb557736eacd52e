// Caromel's own values in its configuration dialog, read and checked in this order.
#include <cstddef>

#include "bounce.h"

namespace bounce {
namespace {

using Control = frame::DialogValue::Control;

const frame::DialogValue values[] = {
    {IDC_LINE_COUNT, offsetof(MODULE_SETTINGS, lineCount), Control::spinButton, 1, 100,
     "Sorry, but the number of lines displayed must be between %d and %d!", nullptr, 0},
    {IDC_COLOUR_RUN, offsetof(MODULE_SETTINGS, colourRun), Control::spinButton, minColourRun,
     maxColourRun,
     "Sorry, but the number of lines that are displayed in the same color must be between %d "
     "and %d!",
     nullptr, 0},
    {IDC_BLANK_FIRST, offsetof(MODULE_SETTINGS, blankFirst), Control::checkBox, 0, 1, nullptr,
     nullptr, 0},
};

}  // namespace

const frame::DialogTable dialogTable{values, sizeof values / sizeof values[0]};

}  // namespace bounce
