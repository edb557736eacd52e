// Filling a run of pels in one row (or of whole rows).
#pragma once

#include <cstdint>
#include <cwchar>

namespace dv::raster {

static_assert(sizeof(wchar_t) == sizeof(uint32_t));

// The C library's wide-character fill is a vectorised 32-bit fill; a plain loop is
// not vectorised at the release optimisation level.
inline void fillPelRun(uint32_t* first, int64_t count, uint32_t rgb) {
  if (count <= 0) return;
  std::wmemset(reinterpret_cast<wchar_t*>(first), static_cast<wchar_t>(rgb),
               static_cast<size_t>(count));
}

}  // namespace dv::raster
