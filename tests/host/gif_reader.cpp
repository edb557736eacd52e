/*
 * Loads a whole GIF through giflib and copies it into plain structures, so that checks need no
 * giflib handle. readGif opens, decodes, copies and closes in that order; ok becomes true only at
 * the end, and on failure error holds giflib's text. The GifContents methods work on the copied
 * data alone.
 */
#include "gif_reader.h"

#include <gif_lib.h>

namespace hosttest {

int GifContents::totalDelay() const {
  int total = 0;
  for (const GifImage& image : images) total += image.delay;
  return total;
}

std::vector<uint8_t> GifContents::lastPicture() const {
  std::vector<uint8_t> picture(static_cast<size_t>(width) * height, 0);
  for (const GifImage& image : images) {
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        picture[static_cast<size_t>(image.top + y) * width + image.left + x] =
            image.pels[static_cast<size_t>(y) * image.width + x];
      }
    }
  }
  return picture;
}

GifContents readGif(const std::string& path) {
  GifContents contents;
  int code = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &code);
  if (gif == nullptr) {
    contents.error = GifErrorString(code);
    return contents;
  }
  if (DGifSlurp(gif) != GIF_OK) {
    // The error code lives in the handle, so it must be read before the handle is closed.
    contents.error = GifErrorString(gif->Error);
    DGifCloseFile(gif, nullptr);
    return contents;
  }
  contents.width = gif->SWidth;
  contents.height = gif->SHeight;
  if (gif->SColorMap != nullptr) {
    for (int i = 0; i < gif->SColorMap->ColorCount; ++i) {
      const GifColorType c = gif->SColorMap->Colors[i];
      // Red 0x12, green 0x34 and blue 0x56 pack to 0x123456.
      contents.palette.push_back(uint32_t{c.Red} << 16 | uint32_t{c.Green} << 8 | c.Blue);
    }
  }
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& saved = gif->SavedImages[i];
    GifImage image;
    image.left = saved.ImageDesc.Left;
    image.top = saved.ImageDesc.Top;
    image.width = saved.ImageDesc.Width;
    image.height = saved.ImageDesc.Height;
    GraphicsControlBlock control;
    // An image without a control block keeps delay 0 and disposal 0.
    if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK) {
      image.delay = control.DelayTime;
      image.disposal = control.DisposalMode;
    }
    // The raster belongs to the handle and is freed on closing, so it is copied here.
    image.pels.assign(saved.RasterBits, saved.RasterBits + image.width * image.height);
    contents.images.push_back(std::move(image));
  }
  DGifCloseFile(gif, nullptr);
  contents.ok = true;
  return contents;
}

}  // namespace hosttest
