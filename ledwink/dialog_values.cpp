// Ledwink's own value in its configuration dialog: the blinking pattern's list.
#include "ledwink.h"

namespace ledwink {
namespace {

const frame::DialogValue values[] = {
    {&patternField, nullptr},
};

}  // namespace

const frame::DialogTable dialogTable{values, std::size(values)};

}  // namespace ledwink
