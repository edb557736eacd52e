/*
 * Writes a recording as an animated GIF, storing for each later frame only the box of pels that
 * changed. addFrame() copies the changed boxes on the caller's thread and hands them to the pool
 * to compress; the results wait in queue_ and are written in frame order. One finished image is
 * held back, because its delay is written ahead of it and is known only when the next image
 * starts. Calls go open(), addFrame() in order of time, then finish(), which writes the rest and
 * closes the descriptor.
 */
#include "recorder/gif_writer.h"

#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "recorder/gif_image_encoder.h"

namespace host {

// The pels of the changed boxes before and after, copied on the caller's thread.
struct GifWriter::Change {
  std::vector<PelBox> boxes;
  std::vector<uint8_t> before;  // the boxes' rows one after another
  std::vector<uint8_t> after;
  bool first = false;  // the whole frame, shown without transparency
};

namespace {

constexpr uint16_t longestDelay = std::numeric_limits<uint16_t>::max();
constexpr size_t bufferSize = 1 << 16;

PelBox differingBox(const std::vector<PelBox>& boxes, const std::vector<uint8_t>& before,
                    const std::vector<uint8_t>& after) {
  // The edges start reversed, so the first differing row sets all four. In a box with left 10,
  // differences at offsets 3 and 5 give left 13 and right 16, the right edge being exclusive.
  PelBox box{std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max(),
             std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min()};
  size_t at = 0;
  for (const PelBox& b : boxes) {
    for (int32_t y = b.top; y < b.bottom; ++y, at += static_cast<size_t>(b.width())) {
      const uint8_t* old = before.data() + at;
      const uint8_t* now = after.data() + at;
      int32_t first = 0;
      while (first < b.width() && old[first] == now[first]) ++first;
      if (first == b.width()) continue;
      int32_t last = b.width() - 1;
      while (old[last] == now[last]) --last;
      box.left = std::min(box.left, b.left + first);
      box.right = std::max(box.right, b.left + last + 1);
      box.top = std::min(box.top, y);
      box.bottom = std::max(box.bottom, y + 1);
    }
  }
  return box.empty() ? PelBox{} : box;
}

// The pels of `box`: those that changed, the rest transparent.
std::vector<uint8_t> maskedPels(const PelBox& box, const std::vector<PelBox>& boxes,
                                const std::vector<uint8_t>& before,
                                const std::vector<uint8_t>& after, uint8_t transparent) {
  std::vector<uint8_t> pels(static_cast<size_t>(box.width()) * box.height(), transparent);
  size_t at = 0;
  for (const PelBox& b : boxes) {
    const PelBox part = intersect(b, box);
    // `at` moves on for skipped rows too, since before and after hold the full rows of each box
    // one after another. Where boxes overlap, each writes the same result, as both hold the same
    // old and new pels.
    for (int32_t y = b.top; y < b.bottom; ++y, at += static_cast<size_t>(b.width())) {
      if (part.empty() || y < part.top || y >= part.bottom) continue;
      const uint8_t* old = before.data() + at + (part.left - b.left);
      const uint8_t* now = after.data() + at + (part.left - b.left);
      uint8_t* out =
          pels.data() + static_cast<size_t>(y - box.top) * box.width() + (part.left - box.left);
      for (int32_t x = 0; x < part.width(); ++x) out[x] = now[x] != old[x] ? now[x] : transparent;
    }
  }
  return pels;
}

}  // namespace

GifWriter::GifWriter(unsigned threads) {
  useThreads(threads);
}

unsigned GifWriter::useThreads(unsigned threads) {
  pool_.reset();
  pool_ = std::make_unique<WorkerPool>(threads);
  // Limits the compressed and raw frames kept in memory: 4 threads allow 10 in the queue before
  // addFrame() waits for the oldest.
  maxQueued_ = 2 * size_t{pool_->threads()} + 2;
  return pool_->threads();
}

int GifWriter::writeToFile(GifFileType* gif, const uint8_t* bytes, int length) {
  auto& writer = *static_cast<GifWriter*>(gif->UserData);
  // giflib takes any count other than `length` as a failed write. The reason stays in problem_,
  // where fail() finds it.
  return writer.writeBytes(bytes, static_cast<size_t>(length)) ? length : 0;
}

bool GifWriter::writeBytes(const uint8_t* bytes, size_t size) {
  // After a failure nothing more is accepted, so no bytes can follow a gap in the file. giflib's
  // blocks and the pool's images both pass through this buffer, which keeps them in order.
  if (!problem_.empty()) return false;
  buffer_.insert(buffer_.end(), bytes, bytes + size);
  return buffer_.size() < bufferSize || flush();
}

bool GifWriter::flush() {
  size_t done = 0;
  // write may take only part of the buffer, so the loop goes on from `done`. A return of 0 is
  // reported as an I/O error instead of being tried forever.
  while (done < buffer_.size()) {
    const ssize_t n = ::write(descriptor_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      problem_ = std::strerror(n < 0 ? errno : EIO);
      return false;
    }
    done += static_cast<size_t>(n);
  }
  buffer_.clear();
  return true;
}

bool GifWriter::open(int descriptor, int32_t width, int32_t height,
                     const std::vector<uint32_t>& palette, uint8_t transparent,
                     std::string& error) {
  // From here on the writer owns the descriptor and closes it, even if opening fails further down.
  descriptor_ = descriptor;
  buffer_.reserve(bufferSize);
  int code = 0;
  gif_ = EGifOpen(this, writeToFile, &code);
  if (gif_ == nullptr) {
    error = std::string("cannot start the GIF: ") + GifErrorString(code);
    return false;
  }
  EGifSetGifVersion(gif_, true);
  GifColorType colours[256];
  // Palette entries are 0xRRGGBB: 0x102030 becomes 16, 32, 48. A shorter palette is filled up with
  // black, as the map is made for 256 colours.
  for (size_t i = 0; i < 256; ++i) {
    const uint32_t rgb = i < palette.size() ? palette[i] : 0;
    colours[i] = {static_cast<GifByteType>(rgb >> 16), static_cast<GifByteType>(rgb >> 8),
                  static_cast<GifByteType>(rgb)};
  }
  ColorMapObject* map = GifMakeMapObject(256, colours);
  // This application extension is the customary way to make players repeat the animation.
  static const char application[] = "NETSCAPE2.0";
  static const unsigned char loop[] = {1, 0, 0};
  const bool written = map != nullptr &&
                       EGifPutScreenDesc(gif_, width, height, 8, 0, map) == GIF_OK &&
                       EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
                       EGifPutExtensionBlock(gif_, 11, application) == GIF_OK &&
                       EGifPutExtensionBlock(gif_, sizeof loop, loop) == GIF_OK &&
                       EGifPutExtensionTrailer(gif_) == GIF_OK;
  GifFreeMapObject(map);
  if (!written) return fail(error);
  width_ = width;
  height_ = height;
  transparent_ = transparent;
  // Also fixes the frame size: addFrame() refuses a frame with a different number of pels.
  previous_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  return true;
}

GifWriter::Change GifWriter::copyChange(const std::vector<uint8_t>& indexed,
                                        const std::vector<PelBox>& changed) {
  Change change;
  // The first frame has nothing to be compared with, so it is taken whole, whatever `changed`
  // says, and `before` stays empty.
  change.first = !hasPrevious_;
  const PelBox screen{0, 0, width_, height_};
  if (change.first) {
    change.boxes.push_back(screen);
    change.after = indexed;
    previous_ = indexed;
    return change;
  }
  for (const PelBox& box : changed) {
    // Boxes are cut to the screen, because the row offsets below would otherwise run into
    // neighbouring rows or past the frame.
    const PelBox b = intersect(box, screen);
    if (b.empty()) continue;
    change.boxes.push_back(b);
    for (int32_t y = b.top; y < b.bottom; ++y) {
      const size_t row = static_cast<size_t>(y) * static_cast<size_t>(width_) + b.left;
      change.before.insert(change.before.end(), previous_.begin() + row,
                           previous_.begin() + row + b.width());
      change.after.insert(change.after.end(), indexed.begin() + row,
                          indexed.begin() + row + b.width());
    }
  }
  // Only once every box has its pels from before: where boxes overlap, a later box
  // would otherwise find the change already made and leave the pel transparent.
  for (const PelBox& b : change.boxes) {
    for (int32_t y = b.top; y < b.bottom; ++y) {
      const size_t row = static_cast<size_t>(y) * static_cast<size_t>(width_) + b.left;
      std::copy_n(indexed.begin() + row, b.width(), previous_.begin() + row);
    }
  }
  return change;
}

bool GifWriter::addFrame(const std::vector<uint8_t>& indexed, const std::vector<PelBox>& changed,
                         uint64_t startCentis, std::string& error) {
  if (gif_ == nullptr || indexed.size() != previous_.size()) {
    error = "the GIF is not open for a frame of this size";
    return false;
  }
  Change change = copyChange(indexed, changed);
  hasPrevious_ = true;
  // Nothing to draw: the image before it simply stays on show longer.
  if (change.boxes.empty()) return true;
  // The task owns copies of all it needs and uses no member of the writer, so the caller may reuse
  // `indexed` at once. A packaged_task can only be moved; the shared pointer makes the submitted
  // lambda copyable.
  auto task = std::make_shared<std::packaged_task<Encoded()>>(
      [change = std::move(change), w = width_, h = height_, transparent = transparent_] {
        Encoded encoded;
        if (change.first) {
          encoded.box = change.boxes.front();
          encodeGifImage(w, h, encoded.box, change.after.data(), w, encoded.bytes, encoded.error);
          return encoded;
        }
        encoded.box = differingBox(change.boxes, change.before, change.after);
        // A box reported as changed may hold the same pels as before; the empty result tells
        // writeFront() to skip the frame.
        if (encoded.box.empty()) return encoded;
        encoded.transparency = true;
        const std::vector<uint8_t> pels =
            maskedPels(encoded.box, change.boxes, change.before, change.after, transparent);
        encodeGifImage(w, h, encoded.box, pels.data(), encoded.box.width(), encoded.bytes,
                       encoded.error);
        return encoded;
      });
  queue_.push_back({task->get_future(), startCentis});
  pool_->submit([task] { (*task)(); });
  // Write what is done; wait only when too many frames are in flight.
  while (!queue_.empty() &&
         (queue_.size() > maxQueued_ ||
          queue_.front().image.wait_for(std::chrono::seconds(0)) == std::future_status::ready)) {
    if (!writeFront()) return fail(error);
  }
  return true;
}

bool GifWriter::writeFront() {
  Queued front = std::move(queue_.front());
  queue_.pop_front();
  auto encoded = std::make_unique<Encoded>(front.image.get());
  if (!encoded->error.empty()) {
    problem_ = encoded->error;
    return false;
  }
  // Skipped without touching held_, whose delay then grows: with images at 0 and 20 and an
  // unchanged frame at 10, the first is shown for 20 centiseconds.
  if (encoded->box.empty()) return true;
  // The start of this image is the end of the held one, which can now be written.
  if (held_ && !writeHeld(front.startCentis)) return false;
  held_ = std::move(encoded);
  heldStart_ = front.startCentis;
  return true;
}

bool GifWriter::writeControl(uint16_t delay, bool transparency) {
  GraphicsControlBlock control;
  // The image stays in place when the next one comes, which is what lets transparent pels show the
  // earlier frames.
  control.DisposalMode = DISPOSE_DO_NOT;
  control.UserInputFlag = false;
  control.DelayTime = delay;
  control.TransparentColor = transparency ? transparent_ : NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  EGifGCBToExtension(&control, extension);
  return EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension) == GIF_OK;
}

// A delay longer than a GIF can say goes on in one-pel frames that change nothing.
bool GifWriter::writeHeld(uint64_t untilCentis) {
  // A start that is not later than the held one gives a delay of 0 instead of wrapping round.
  uint64_t delay = untilCentis > heldStart_ ? untilCentis - heldStart_ : 0;
  const auto first = static_cast<uint16_t>(std::min<uint64_t>(delay, longestDelay));
  if (!writeControl(first, held_->transparency) ||
      !writeBytes(held_->bytes.data(), held_->bytes.size())) {
    return false;
  }
  // A delay of 70000 is split into 65535 on the image itself and 4465 on one still frame.
  delay -= first;
  const PelBox corner{held_->box.left, held_->box.top, held_->box.left + 1, held_->box.top + 1};
  std::vector<uint8_t> still;
  // The single pel has the transparent index. It is compressed once, and the same bytes serve for
  // each further part of the delay.
  if (delay > 0 && !encodeGifImage(width_, height_, corner, &transparent_, 1, still, problem_)) {
    return false;
  }
  while (delay > 0) {
    const auto part = static_cast<uint16_t>(std::min<uint64_t>(delay, longestDelay));
    if (!writeControl(part, true) || !writeBytes(still.data(), still.size())) return false;
    delay -= part;
  }
  held_.reset();
  return true;
}

bool GifWriter::finish(uint64_t endCentis, std::string& error) {
  if (gif_ == nullptr) {
    error = "the GIF is not open";
    return false;
  }
  while (!queue_.empty()) {
    if (!writeFront()) return fail(error);
  }
  // The last image has no successor, so the end of the recording closes its delay.
  if (held_ && !writeHeld(endCentis)) return fail(error);
  int code = 0;
  // giflib writes the trailer into the buffer here, so the flush has to come after it and the
  // close of the descriptor after both.
  const int closed = EGifCloseFile(gif_, &code);
  gif_ = nullptr;
  const bool flushed = flush();
  // Some write errors are reported only by close, so its result counts as well. Clearing the
  // descriptor keeps the destructor from closing it again.
  const int closeError = ::close(descriptor_) == 0 ? 0 : errno;
  descriptor_ = -1;
  if (closed != GIF_OK) {
    error = std::string("cannot finish the GIF: ") + GifErrorString(code);
    return false;
  }
  if (!flushed) return fail(error);
  if (closeError != 0) {
    error = std::string("cannot finish the GIF: ") + std::strerror(closeError);
    return false;
  }
  return true;
}

bool GifWriter::fail(std::string& error) {
  // The writer's own reason comes first, since giflib would only know that a write failed. The
  // result is false in all cases, so callers can return it directly.
  if (!problem_.empty()) {
    error = "cannot write the GIF: " + problem_;
    return false;
  }
  const int code = gif_ != nullptr ? gif_->Error : 0;
  error = std::string("cannot write the GIF: ") + (code != 0 ? GifErrorString(code) : "error");
  return false;
}

GifWriter::~GifWriter() {
  // Without finish(), the frames still queued or held are dropped. Closing the GIF may still write
  // through this object, so the descriptor is closed last.
  pool_.reset();
  if (gif_ != nullptr) EGifCloseFile(gif_, nullptr);
  if (descriptor_ >= 0) ::close(descriptor_);
}

}  // namespace host
