#include "recorder/gif_writer.h"

#include <gif_lib.h>

#include <cstring>
#include <limits>

namespace host {
namespace {

constexpr uint16_t longestDelay = std::numeric_limits<uint16_t>::max();

bool writeLoopForever(GifFileType* gif) {
  static const char application[] = "NETSCAPE2.0";
  static const unsigned char loop[] = {1, 0, 0};
  return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(gif, 11, application) == GIF_OK &&
         EGifPutExtensionBlock(gif, sizeof loop, loop) == GIF_OK &&
         EGifPutExtensionTrailer(gif) == GIF_OK;
}

}  // namespace

bool GifWriter::open(int descriptor, int32_t width, int32_t height,
                     const std::vector<uint32_t>& palette, std::string& error) {
  int code = 0;
  gif_ = EGifOpenFileHandle(descriptor, &code);
  if (gif_ == nullptr) {
    error = std::string("cannot start the GIF: ") + GifErrorString(code);
    return false;
  }
  EGifSetGifVersion(gif_, true);
  GifColorType colours[256];
  for (size_t i = 0; i < 256; ++i) {
    const uint32_t rgb = i < palette.size() ? palette[i] : 0;
    colours[i] = {static_cast<GifByteType>(rgb >> 16), static_cast<GifByteType>(rgb >> 8),
                  static_cast<GifByteType>(rgb)};
  }
  ColorMapObject* map = GifMakeMapObject(256, colours);
  const bool written = map != nullptr &&
                       EGifPutScreenDesc(gif_, width, height, 8, 0, map) == GIF_OK &&
                       writeLoopForever(gif_);
  GifFreeMapObject(map);
  if (!written) return fail(error);
  width_ = width;
  height_ = height;
  previous_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  return true;
}

PelBox GifWriter::differingBox(const std::vector<uint8_t>& indexed, const PelBox& changed) const {
  const PelBox area = intersect(changed, {0, 0, width_, height_});
  if (!hasPrevious_) return {0, 0, width_, height_};
  PelBox box{area.right, area.bottom, area.left, area.top};
  for (int32_t y = area.top; y < area.bottom; ++y) {
    const size_t row = static_cast<size_t>(y) * static_cast<size_t>(width_);
    for (int32_t x = area.left; x < area.right; ++x) {
      if (indexed[row + x] == previous_[row + x]) continue;
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x + 1);
      box.top = std::min(box.top, y);
      box.bottom = std::max(box.bottom, y + 1);
    }
  }
  return box;
}

bool GifWriter::addFrame(const std::vector<uint8_t>& indexed, const PelBox& changed,
                         uint64_t startCentis, std::string& error) {
  if (gif_ == nullptr || indexed.size() != previous_.size()) {
    error = "the GIF is not open for a frame of this size";
    return false;
  }
  const PelBox box = differingBox(indexed, changed);
  if (box.empty()) return true;
  if (hasPending_ && !writePending(startCentis)) return fail(error);
  pendingPels_.resize(static_cast<size_t>(box.width()) * static_cast<size_t>(box.height()));
  for (int32_t y = box.top; y < box.bottom; ++y) {
    const size_t from = static_cast<size_t>(y) * static_cast<size_t>(width_) + box.left;
    std::memcpy(&pendingPels_[static_cast<size_t>(y - box.top) * box.width()], &indexed[from],
                static_cast<size_t>(box.width()));
    std::memcpy(&previous_[from], &indexed[from], static_cast<size_t>(box.width()));
  }
  pendingBox_ = box;
  pendingStart_ = startCentis;
  hasPending_ = true;
  hasPrevious_ = true;
  return true;
}

// A delay longer than a GIF can say goes on in one-pel frames that repeat a pel.
bool GifWriter::writePending(uint64_t untilCentis) {
  uint64_t delay = untilCentis > pendingStart_ ? untilCentis - pendingStart_ : 0;
  const uint16_t first = static_cast<uint16_t>(std::min<uint64_t>(delay, longestDelay));
  if (!writeImage(pendingBox_, pendingPels_.data(), pendingBox_.width(), first)) return false;
  delay -= first;
  const PelBox corner{pendingBox_.left, pendingBox_.top, pendingBox_.left + 1, pendingBox_.top + 1};
  while (delay > 0) {
    const uint16_t part = static_cast<uint16_t>(std::min<uint64_t>(delay, longestDelay));
    if (!writeImage(corner, pendingPels_.data(), 1, part)) return false;
    delay -= part;
  }
  hasPending_ = false;
  return true;
}

bool GifWriter::writeImage(const PelBox& box, const uint8_t* pels, int32_t stride, uint16_t delay) {
  GraphicsControlBlock control;
  control.DisposalMode = DISPOSE_DO_NOT;
  control.UserInputFlag = false;
  control.DelayTime = delay;
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  EGifGCBToExtension(&control, extension);
  if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension) != GIF_OK ||
      EGifPutImageDesc(gif_, box.left, box.top, box.width(), box.height(), false, nullptr) !=
          GIF_OK) {
    return false;
  }
  for (int32_t y = 0; y < box.height(); ++y) {
    auto* line = const_cast<GifPixelType*>(pels + static_cast<size_t>(y) * stride);
    if (EGifPutLine(gif_, line, box.width()) != GIF_OK) return false;
  }
  return true;
}

bool GifWriter::finish(uint64_t endCentis, std::string& error) {
  if (gif_ == nullptr) {
    error = "the GIF is not open";
    return false;
  }
  if (hasPending_ && !writePending(endCentis)) return fail(error);
  int code = 0;
  const int closed = EGifCloseFile(gif_, &code);
  gif_ = nullptr;
  if (closed != GIF_OK) {
    error = std::string("cannot finish the GIF: ") + GifErrorString(code);
    return false;
  }
  return true;
}

bool GifWriter::fail(std::string& error) {
  const int code = gif_ != nullptr ? gif_->Error : 0;
  error = std::string("cannot write the GIF: ") + (code != 0 ? GifErrorString(code) : "error");
  return false;
}

GifWriter::~GifWriter() {
  if (gif_ != nullptr) EGifCloseFile(gif_, nullptr);
}

}  // namespace host
