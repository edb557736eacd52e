/*
 * Reads a decimal setting from the environment and accepts it only from 0 up to the caller's
 * limit. An unset or empty variable gives the fallback silently, while any other unusable value is
 * also reported to the host's message sink.
 */
#include "internal/environment_number.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

#include "internal/messages.h"

namespace dv {

long environmentNumber(const char* name, long max, long fallback) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return fallback;
  const std::string_view text = value;
  // strtol would take "abc" for 0 and "0x10" for 0; a leading zero is only a zero.
  const bool digits =
      std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  long number = 0;
  for (const char c : text) {
    // Stopping once the limit is passed keeps a long digit string from overflowing: with max 100,
    // "12345" stops at 123. So max * 10 + 9 must fit in a long.
    if (!digits || number > max) break;
    number = number * 10 + (c - '0');
  }
  if (digits && number <= max) return number;
  messages::report(std::string(name) + " wants a whole number from 0 to " + std::to_string(max) +
                   " in decimal digits, not \"" + value + "\"; " + std::to_string(fallback) +
                   " is taken");
  return fallback;
}

}  // namespace dv
