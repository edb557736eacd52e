// A module's own part of the configuration dialog: the fields beyond enabled and
// speed that its controls edit, in the order OK reads them. A field's control, range
// and list entries come from its settings table entry.
#pragma once

#include "dormivue/module.h"

namespace frame {

struct DialogValue {
  const DvSettingsField* field;  // a number (spin button), flag (check box) or list
  // Printf format with the range's two ends (%d, %d), shown when the value read lies
  // outside the range; null: the value has no check and is stored as read.
  const char* outOfRange;
};

}  // namespace frame
