// Floor and ceiling division on wide integers (the divisor is positive).
#pragma once

namespace dv::raster {

using Wide = __int128;

constexpr Wide floorDiv(Wide n, Wide d) {
  const Wide q = n / d;
  return (n % d != 0 && n < 0) ? q - 1 : q;
}

constexpr Wide ceilDiv(Wide n, Wide d) {
  const Wide q = n / d;
  return (n % d != 0 && n > 0) ? q + 1 : q;
}

}  // namespace dv::raster
