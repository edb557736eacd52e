#include "desktop/picture_file.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

namespace host {
namespace {

constexpr size_t bytesPerPel = 3;

// libpng's own messages for a short file ("Read Error") say nothing to a user.
struct ReadSource {
  std::FILE* file = nullptr;
  std::string problem;
};

void readBytes(png_structp png, png_bytep out, size_t size) {
  auto* source = static_cast<ReadSource*>(png_get_io_ptr(png));
  if (std::fread(out, 1, size, source->file) == size) return;
  source->problem = std::ferror(source->file) != 0
                        ? std::string(std::strerror(errno))
                        : "it is cut short (it ends before its last row)";
  png_error(png, "short read");
}

void recordError(png_structp png, png_const_charp message) {
  auto* source = static_cast<ReadSource*>(png_get_error_ptr(png));
  if (source->problem.empty()) source->problem = message;
  png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) {}

// Opened without blocking, so that a FIFO or a device never holds the program up.
std::FILE* openRegularFile(const std::string& path, std::string& error) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  struct stat info;
  if (fd < 0 || fstat(fd, &info) != 0) {
    error = "cannot read the picture " + path + ": " + std::strerror(errno);
    if (fd >= 0) close(fd);
    return nullptr;
  }
  if (!S_ISREG(info.st_mode)) {
    error = "cannot read the picture " + path + ": it is not a regular file";
    close(fd);
    return nullptr;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::FILE* file = fdopen(fd, "rb");
  if (file == nullptr) close(fd);
  return file;
}

// Keeps every step-th row and column, the middle one of each step: still at least the
// screen's size on the side that fills it, as the platform's scaling expects.
struct Thinning {
  uint32_t step = 1;
  uint32_t width = 0;
  uint32_t height = 0;

  Thinning(uint32_t pictureWidth, uint32_t pictureHeight, int32_t screenWidth,
           int32_t screenHeight) {
    const uint32_t across = pictureWidth / static_cast<uint32_t>(std::max(screenWidth, 1));
    const uint32_t down = pictureHeight / static_cast<uint32_t>(std::max(screenHeight, 1));
    step = std::max(1u, std::min(across, down));
    width = (pictureWidth - step / 2 + step - 1) / step;
    height = (pictureHeight - step / 2 + step - 1) / step;
  }
  bool keeps(uint32_t row) const { return row % step == step / 2; }
  void copyRow(const png_byte* row, uint32_t* out) const {
    for (uint32_t x = 0; x < width; ++x) {
      const png_byte* p = row + (size_t{x} * step + step / 2) * bytesPerPel;
      out[x] = uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
    }
  }
};

void askForRgb8(png_structp png, png_infop info) {
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  if ((png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) != 0 ||
      png_get_valid(png, info, PNG_INFO_tRNS) != 0) {
    const png_color_16 black{};
    png_set_background(png, &black, PNG_BACKGROUND_GAMMA_SCREEN, 0, 1.0);
  }
  png_read_update_info(png, info);
}

// Owned outside the frames that libpng's errors jump out of, which skip destructors.
struct RowBuffers {
  std::vector<png_byte> scratch;
  std::vector<png_byte> kept;
};

// Interlaced pictures deliver each row in several passes, so the kept rows are held
// whole until the last pass; plain ones are thinned row by row.
void readRows(png_structp png, uint32_t width, uint32_t height, int passes,
              const Thinning& thinning, RowBuffers& buffers, dv::Picture& out) {
  const size_t rowBytes = size_t{width} * bytesPerPel;
  std::vector<png_byte>& scratch = buffers.scratch;
  std::vector<png_byte>& kept = buffers.kept;
  scratch.resize(rowBytes);
  kept.resize(passes > 1 ? rowBytes * thinning.height : 0);
  for (int pass = 0; pass < passes; ++pass) {
    for (uint32_t row = 0; row < height; ++row) {
      const bool keep = thinning.keeps(row) && row / thinning.step < thinning.height;
      png_byte* target =
          keep && passes > 1 ? &kept[rowBytes * (row / thinning.step)] : scratch.data();
      png_read_row(png, target, nullptr);
      if (keep && passes == 1)
        thinning.copyRow(target, &out.rgb[size_t{row / thinning.step} * out.width]);
    }
  }
  for (uint32_t row = 0; passes > 1 && row < thinning.height; ++row) {
    thinning.copyRow(&kept[rowBytes * row], &out.rgb[size_t{row} * out.width]);
  }
}

// The size from the header chunk, which a PNG file must open with; libpng reads on
// past it before it tells, and a crafted file may end right there.
bool claimsTooMuch(std::FILE* file, std::string& tooLarge) {
  png_byte start[24];
  const bool read = std::fread(start, 1, sizeof start, file) == sizeof start;
  std::rewind(file);
  if (!read || png_sig_cmp(start, 0, 8) != 0 || std::memcmp(start + 12, "IHDR", 4) != 0) {
    return false;  // libpng says what is wrong
  }
  const uint32_t width = png_get_uint_32(start + 16);
  const uint32_t height = png_get_uint_32(start + 20);
  if (width <= largestPictureSide && height <= largestPictureSide &&
      int64_t{width} * height <= largestPicturePels) {
    return false;
  }
  tooLarge = std::to_string(width) + "x" + std::to_string(height);
  return true;
}

bool decode(png_structp png, png_infop info, int32_t screenWidth, int32_t screenHeight,
            RowBuffers& buffers, dv::Picture& out) {
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  png_read_info(png, info);
  const uint32_t width = png_get_image_width(png, info);
  const uint32_t height = png_get_image_height(png, info);
  const int passes = png_set_interlace_handling(png);
  askForRgb8(png, info);
  const Thinning thinning(width, height, screenWidth, screenHeight);
  out.width = static_cast<int32_t>(thinning.width);
  out.height = static_cast<int32_t>(thinning.height);
  out.rgb.assign(size_t{thinning.width} * thinning.height, 0);
  readRows(png, width, height, passes, thinning, buffers, out);
  return true;
}

}  // namespace

bool readPicture(const std::string& path, int32_t screenWidth, int32_t screenHeight,
                 dv::Picture& out, std::string& error) {
  ReadSource source;
  source.file = openRegularFile(path, error);
  if (source.file == nullptr) return false;
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, recordError, ignoreWarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  std::string tooLarge;
  RowBuffers buffers;
  bool read = false;
  if (info != nullptr && !claimsTooMuch(source.file, tooLarge)) {
    png_set_read_fn(png, &source, readBytes);
    png_set_user_limits(png, largestPictureSide, largestPictureSide);
    read = decode(png, info, screenWidth, screenHeight, buffers, out);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(source.file);
  if (read) return true;
  out = dv::Picture{};
  if (!tooLarge.empty()) {
    error = "the picture " + path + " is too large: " + tooLarge + " (at most " +
            std::to_string(largestPictureSide) + " pels a side and " +
            std::to_string(largestPicturePels) + " in all)";
  } else {
    error = "cannot read the picture " + path + ": " +
            (source.problem.empty() ? std::string("not enough memory") : source.problem);
  }
  return false;
}

}  // namespace host
