// Astrevo's own value in its configuration dialog. Its check keeps a typed count
// outside the spin button's limits out of the record.
#include <cstddef>

#include "space.h"

namespace space {
namespace {

const frame::DialogValue values[] = {
    {IDC_STAR_COUNT, offsetof(MODULE_SETTINGS, starCount), frame::DialogValue::Control::spinButton,
     1, 50, "Sorry, but the number of stars must be between %d and %d!", nullptr, 0},
};

}  // namespace

const frame::DialogTable dialogTable{values, sizeof values / sizeof values[0]};

}  // namespace space
