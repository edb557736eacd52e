// Tessmap's own value in its configuration dialog.
#include "tessmap.h"

namespace tessmap {
namespace {

const frame::DialogValue values[] = {
    {&pointsField, "Sorry, but the number of points must be between %d and %d"},
};

}  // namespace

const frame::DialogTable dialogTable{values, std::size(values)};

}  // namespace tessmap
