// dormivue-module-icon: a module's own icon resource (IDI_MODULE) as a square PNG with
// transparency, for the desktop entry's icon; run at build time, never installed.
//   dormivue-module-icon MODULE.so SIDE OUT.png
// The art is scaled by the largest whole factor that fits, so that its pels stay
// sharp, and centred on a transparent square.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dormivue/dialog_presenter.h"
#include "dormivue/host/modules.h"
#include "dormivue/platform.h"

namespace {

constexpr ULONG moduleIconId = 10001;  // IDI_MODULE of every module

std::vector<uint32_t> centred(const dv::IconPicture& icon, int side) {
  const int factor = std::max(1, std::min(side / icon.width, side / icon.height));
  const int left = (side - icon.width * factor) / 2;
  const int top = (side - icon.height * factor) / 2;
  std::vector<uint32_t> square(static_cast<size_t>(side) * side, 0);
  for (int y = 0; y < icon.height * factor && top + y < side; ++y) {
    for (int x = 0; x < icon.width * factor && left + x < side; ++x) {
      if (top + y < 0 || left + x < 0) continue;
      square[static_cast<size_t>(top + y) * side + left + x] =
          icon.argb[static_cast<size_t>(y / factor) * icon.width + x / factor];
    }
  }
  return square;
}

bool writeRgba(const std::string& path, const std::vector<uint32_t>& argb, int side) {
  std::vector<png_byte> pels(argb.size() * 4);
  for (size_t i = 0; i < argb.size(); ++i) {
    pels[4 * i] = static_cast<png_byte>(argb[i] >> 16);
    pels[4 * i + 1] = static_cast<png_byte>(argb[i] >> 8);
    pels[4 * i + 2] = static_cast<png_byte>(argb[i]);
    pels[4 * i + 3] = static_cast<png_byte>(argb[i] >> 24);
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(side);
  image.height = static_cast<png_uint_32>(side);
  image.format = PNG_FORMAT_RGBA;
  if (png_image_write_to_file(&image, path.c_str(), 0, pels.data(), 0, nullptr) != 0) return true;
  std::fprintf(stderr, "dormivue-module-icon: cannot write %s: %s\n", path.c_str(), image.message);
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 || std::atoi(argv[2]) <= 0) {
    std::fprintf(stderr, "usage: dormivue-module-icon MODULE.so SIDE OUT.png\n");
    return 2;
  }
  const int side = std::atoi(argv[2]);
  char failName[256] = {};
  HMODULE module = 0;
  if (DosLoadModule(failName, sizeof failName, argv[1], &module) != NO_ERROR) {
    std::fprintf(stderr, "dormivue-module-icon: cannot load %s: %s\n", argv[1],
                 dv::loaderError().c_str());
    return 1;
  }
  dv::IconPicture icon;
  const bool found = dv::moduleIconPicture(module, moduleIconId, side, icon);
  DosFreeModule(module);
  if (!found) {
    std::fprintf(stderr, "dormivue-module-icon: %s has no icon to show\n", argv[1]);
    return 1;
  }
  return writeRgba(argv[3], centred(icon, side), side) ? 0 : 1;
}
