// The desktop picture loader over any file: a picture or a clear error.
#include <cstdlib>

#include "desktop/picture_file.h"
#include "scratch_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = writeScratchFile("desktop.png", data, size);
  dv::Picture picture;
  std::string error;
  // A small screen, so that larger pictures take the thinning path too.
  if (host::readPicture(path, 64, 48, picture, error)) {
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.rgb.size() != size_t(picture.width) * size_t(picture.height)) {
      fuzzFinding("the picture's size does not match its pels");
    }
  } else if (error.empty()) {
    fuzzFinding("a refused picture came without an error");
  }
  return 0;
}
