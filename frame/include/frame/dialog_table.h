// A module's own part of the configuration dialog: the controls beyond the enabled
// check box and the speed slider, each tied to one field of the settings record.
#pragma once

#include <cstddef>

#include "dormivue/types.h"

namespace frame {

struct DialogValue {
  enum class Control { spinButton, checkBox, list };
  ULONG controlId;     // IDC_* of the control in the module's template
  size_t fieldOffset;  // byte offset of the field (a 32-bit word) in MODULE_SETTINGS
  Control control;
  LONG lower, upper;  // spin button limits, and the check's bounds
  // Printf format with the two bounds (%d, %d), shown when the value lies outside
  // them; null: the value has no check and is stored as read.
  const char* outOfRange;
  const char* const* entries;  // a list's entries, in order
  ULONG entryCount;
};

struct DialogTable {
  const DialogValue* values;  // read on OK in this order
  ULONG valueCount;
};

}  // namespace frame
