// The edits a user makes to a control's state, shared by every presenter.
#include <algorithm>
#include <charconv>
#include <cstdint>

#include "dormivue/dialog_presenter.h"

namespace dv {

// Empty text and a lone "-" pass, so text that is accepted here can still be refused as a number
// by spinButtonValue. A minus counts only as the first character: "-5" passes and "5-" fails.
bool spinButtonAccepts(const SpinButtonState& spin, std::string_view text) {
  if (!spin.numericOnly) return true;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '-' && i == 0) continue;
    if (c < '0' || c > '9') return false;
  }
  return true;
}

bool typeIntoSpinButton(SpinButtonState& spin, std::string_view text) {
  if (!spinButtonAccepts(spin, text)) return false;
  spin.typed = text;
  return true;
}

bool spinButtonValue(const SpinButtonState& spin, LONG& value) {
  const std::string_view text = spin.typed;
  const bool negative = !text.empty() && text[0] == '-';
  const std::string_view digits = negative ? text.substr(1) : text;
  if (digits.empty() ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    value = 0;
    return false;
  }
  uint64_t magnitude = 0;
  // The cap is the magnitude of the lowest 32-bit value. Clamping after each digit keeps the
  // product within 64 bits however long the text is: "-9999999999" gives -2147483648, and without
  // the minus 2147483647.
  const uint64_t cap = uint64_t{INT32_MAX} + 1;
  for (const char c : digits) {
    magnitude = std::min<uint64_t>(magnitude * 10 + static_cast<uint64_t>(c - '0'), cap);
  }
  if (negative) {
    value = static_cast<LONG>(-static_cast<int64_t>(magnitude));
  } else {
    value = static_cast<LONG>(std::min<uint64_t>(magnitude, INT32_MAX));
  }
  return true;
}

void stepSpinButton(SpinButtonState& spin, LONG direction) {
  LONG value = spin.lower;
  spinButtonValue(spin, value);
  // The sum is taken in 64 bits, so a step from the largest LONG cannot overflow. A typed value
  // outside the limits is pulled in: 12 stepped by 1 within 1 to 10 becomes 10.
  const int64_t stepped = std::clamp<int64_t>(int64_t{value} + direction, spin.lower, spin.upper);
  spin.typed = std::to_string(stepped);
}

// The arm runs from 0 to increments - 1, so a slider with no increments refuses every position.
bool moveSliderArm(SliderState& slider, LONG position) {
  if (position < 0 || position >= slider.increments) return false;
  slider.arm = position;
  return true;
}

// A refused index leaves the old selection standing.
bool chooseListEntry(ListState& list, LONG index) {
  if (index < 0 || index >= static_cast<LONG>(list.entries.size())) return false;
  list.selection = index;
  return true;
}

}  // namespace dv
