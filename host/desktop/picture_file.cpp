#include "desktop/picture_file.h"

#include <png.h>

#include <cstring>
#include <vector>

namespace host {
namespace {

// The surface has the same limit; a larger picture would only be scaled down.
constexpr png_uint_32 largestSide = 16384;
constexpr size_t bytesPerPel = 3;

}  // namespace

bool readPicture(const std::string& path, dv::Picture& out, std::string& error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
    error = "cannot read the picture " + path + ": " + image.message;
    return false;
  }
  if (image.width == 0 || image.height == 0 || image.width > largestSide ||
      image.height > largestSide) {
    png_image_free(&image);
    error = "the picture " + path + " is too large (at most 16384 pels a side)";
    return false;
  }
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> pels(PNG_IMAGE_SIZE(image));
  const png_color black{0, 0, 0};
  if (png_image_finish_read(&image, &black, pels.data(), 0, nullptr) == 0) {
    error = "cannot read the picture " + path + ": " + image.message;
    png_image_free(&image);
    return false;
  }
  out.width = static_cast<int32_t>(image.width);
  out.height = static_cast<int32_t>(image.height);
  out.rgb.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
  for (size_t i = 0; i < out.rgb.size(); ++i) {
    const png_byte* p = &pels[i * bytesPerPel];
    out.rgb[i] = uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
  }
  return true;
}

}  // namespace host
