// Astrevo's own value in its configuration dialog. Its check keeps a typed count
// outside the spin button's limits out of the record.
#include "space.h"

namespace space {
namespace {

const frame::DialogValue values[] = {
    {&starCountField, "Sorry, but the number of stars must be between %d and %d!"},
};

}  // namespace

const frame::DialogTable dialogTable{values, std::size(values)};

}  // namespace space
