#include "raster/desktop_picture.h"

#include <algorithm>

namespace dv::raster {

bool isUsablePicture(const Picture& picture) {
  return picture.width > 0 && picture.height > 0 &&
         picture.rgb.size() ==
             static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height);
}

void paintPicture(Canvas& canvas, const Picture& picture) {
  const int64_t w = canvas.width;
  const int64_t h = canvas.height;
  const int64_t pw = picture.width;
  const int64_t ph = picture.height;
  // Source pels per screen pel is num/den; the side that fits exactly sets the scale.
  const bool fitWidth = w * ph >= h * pw;
  const int64_t num = fitWidth ? pw : ph;
  const int64_t den = fitWidth ? w : h;
  // Centring offsets in source pels times den; half a screen pel keeps sampling centred.
  const int64_t offsetX = (pw * den - w * num) / 2 + num / 2;
  const int64_t offsetY = (ph * den - h * num) / 2 + num / 2;
  for (int64_t top = 0; top < h; ++top) {
    const int64_t sy = std::min(ph - 1, (top * num + offsetY) / den);
    const uint32_t* source = picture.rgb.data() + sy * pw;
    uint32_t* row = canvas.row(static_cast<int32_t>(h - 1 - top));
    for (int64_t x = 0; x < w; ++x) {
      row[x] = source[std::min(pw - 1, (x * num + offsetX) / den)] & 0xFFFFFF;
    }
  }
}

}  // namespace dv::raster
