/*
 * Packs the picture into RGB bytes and writes them with libpng's simplified API through a stdio
 * stream that owns the descriptor.
 */
#include "recorder/png_writer.h"

#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace host {

bool writePng(int descriptor, const dv::Picture& picture, std::string& error) {
  std::FILE* file = fdopen(descriptor, "wb");
  if (file == nullptr) {
    close(descriptor);
    error = std::string("cannot write the PNG: ") + std::strerror(errno);
    return false;
  }
  std::vector<png_byte> pels(picture.rgb.size() * 3);
  for (size_t i = 0; i < picture.rgb.size(); ++i) {
    pels[3 * i] = static_cast<png_byte>(picture.rgb[i] >> 16);
    pels[3 * i + 1] = static_cast<png_byte>(picture.rgb[i] >> 8);
    pels[3 * i + 2] = static_cast<png_byte>(picture.rgb[i]);
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_RGB;
  // A row stride of 0 tells libpng that the rows follow each other without padding, as they do in
  // pels.
  const bool written = png_image_write_to_stdio(&image, file, 0, pels.data(), 0, nullptr) != 0;
  // Closing flushes the buffered data, so a full disk may show up only here; the file counts as
  // written only if both steps succeed.
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    // A libpng failure has its text in image.message, a failed close in errno.
    error =
        std::string("cannot write the PNG: ") + (written ? std::strerror(errno) : image.message);
    png_image_free(&image);
    return false;
  }
  return true;
}

}  // namespace host
