// Tessmap's own value in its configuration dialog.
#include <cstddef>

#include "tessmap.h"

namespace tessmap {
namespace {

const frame::DialogValue values[] = {
    {IDC_POINTS, offsetof(MODULE_SETTINGS, points), frame::DialogValue::Control::spinButton,
     minPoints, maxPoints, "Sorry, but the number of points must be between %d and %d", nullptr, 0},
};

}  // namespace

const frame::DialogTable dialogTable{values, sizeof values / sizeof values[0]};

}  // namespace tessmap
