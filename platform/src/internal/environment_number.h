// The numbers that environment variables tune the platform with (mostly for tests).
#pragma once

namespace dv {

// The value of `name` in decimal digits, 0 to `max`; `fallback` when it is unset or
// empty. Any other value is reported in one line, which names the fallback taken.
long environmentNumber(const char* name, long max, long fallback);

}  // namespace dv
