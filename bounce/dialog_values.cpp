// Caromel's own values in its configuration dialog, read and checked in this order.
#include "bounce.h"

namespace bounce {
namespace {

const frame::DialogValue values[] = {
    {&lineCountField, "Sorry, but the number of lines displayed must be between %d and %d!"},
    {&colourRunField,
     "Sorry, but the number of lines that are displayed in the same color must be between %d "
     "and %d!"},
    {&blankFirstField, nullptr},
};

}  // namespace

const frame::DialogTable dialogTable{values, std::size(values)};

}  // namespace bounce
