/*
 * Runs giflib against a memory sink, so that one image can be compressed without touching the real
 * output. giflib insists on a screen descriptor before an image and a trailer after it; the sink's
 * recording flag is off while those are produced, which leaves just the image's own bytes in the
 * caller's vector.
 */
#include "recorder/gif_image_encoder.h"

#include <gif_lib.h>

namespace host {
namespace {

struct Sink {
  std::vector<uint8_t>* out = nullptr;
  bool recording = false;  // the screen descriptor before the image is not kept
};

// Reports the full length even for dropped bytes, because giflib takes a smaller count as a failed
// write.
int collect(GifFileType* gif, const GifByteType* bytes, int length) {
  auto& sink = *static_cast<Sink*>(gif->UserData);
  if (sink.recording) sink.out->insert(sink.out->end(), bytes, bytes + length);
  return length;
}

}  // namespace

bool encodeGifImage(int32_t screenWidth, int32_t screenHeight, const PelBox& box,
                    const uint8_t* pels, int32_t stride, std::vector<uint8_t>& out,
                    std::string& error) {
  Sink sink{&out, false};
  int code = 0;
  GifFileType* gif = EGifOpen(&sink, collect, &code);
  if (gif == nullptr) {
    error = std::string("cannot start a GIF image: ") + GifErrorString(code);
    return false;
  }
  // Only the table's size matters here: it sets the pels' code size, 8 bits.
  GifColorType colours[256] = {};
  ColorMapObject* map = GifMakeMapObject(256, colours);
  bool ok =
      map != nullptr && EGifPutScreenDesc(gif, screenWidth, screenHeight, 8, 0, map) == GIF_OK;
  // giflib made its own copy of the map for the screen descriptor.
  GifFreeMapObject(map);
  sink.recording = true;
  ok = ok && EGifPutImageDesc(gif, box.left, box.top, box.width(), box.height(), false, nullptr) ==
                 GIF_OK;
  for (int32_t y = 0; ok && y < box.height(); ++y) {
    auto* line = const_cast<GifPixelType*>(pels + static_cast<size_t>(y) * stride);
    ok = EGifPutLine(gif, line, box.width()) == GIF_OK;
  }
  // The error is read before EGifCloseFile frees gif. After a failure, out may hold part of an
  // image.
  if (!ok) error = std::string("cannot compress a GIF image: ") + GifErrorString(gif->Error);
  sink.recording = false;
  EGifCloseFile(gif, nullptr);
  return ok;
}

}  // namespace host
