/*
 * Drives one recording from the palette to the finished picture. For a GIF, begin builds the
 * palette from the desktop, takeFrames captures a frame at each deadline, and finish closes the
 * file. Frame 0 is captured but held, because the GIF's size depends on whether the light column
 * is shown, which is settled only at frame 1. For a PNG the frames are merely waited for, and
 * takeLastPicture makes the one copy that finish writes.
 */
#include "recorder/recording.h"

#include <filesystem>

#include "dormivue/dos.h"
#include "dormivue/host/clock.h"
#include "dormivue/host/lights.h"
#include "dormivue/host/screen.h"
#include "recorder/frame_timing.h"
#include "recorder/png_writer.h"
#include "recorder/progress_line.h"
#include "recorder/worker_pool.h"
#include "signals.h"

namespace host {

std::optional<PictureKind> pictureKindOf(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension == ".gif") return PictureKind::gif;
  if (extension == ".png") return PictureKind::png;
  return std::nullopt;
}

// Rounds up to whole milliseconds so that the sleep asked for is not shorter than the time left:
// 1500 µs gives (1500 + 999) / 1000 = 2 ms. A deadline already past returns at once.
void sleepUntil(uint64_t deadline) {
  const uint64_t now = dv::elapsedMicros();
  if (deadline > now) DosSleep(static_cast<ULONG>((deadline - now + 999) / 1000));
}

namespace {

// With one thread the host thread compresses the frames itself; with more, that many
// workers do while it runs the module.
unsigned compressingWorkers(uint32_t asked) {
  const unsigned threads = asked == 0 ? availableProcessors() : asked;
  return threads > 1 ? threads : 0;
}

}  // namespace

// Only references are kept, so the options and outputs must outlive the recording.
Recording::Recording(const Options& options, Outputs& outputs)
    : options_(options), outputs_(outputs) {}

CompressingThreads Recording::startCompressing() {
  if (outputs_.kind != PictureKind::gif) return {};
  CompressingThreads threads;
  threads.asked = compressingWorkers(options_.threads);
  threads.started = gif_.useThreads(threads.asked);
  threads.shortfall = gif_.threadShortfall();
  return threads;
}

void Recording::begin() {
  if (outputs_.kind != PictureKind::gif) return;
  dv::Picture desktop;
  dv::copyScreen(desktop);
  mapper_.emplace(buildPalette(desktop.rgb, lightColumnColours()));
  capture_.emplace(&*mapper_);
}

uint64_t Recording::takeFrames(uint64_t t0, std::string& error) {
  // Widened before multiplying, so that the product is computed in 64 bits.
  const uint64_t total = uint64_t{options_.seconds} * options_.fps;
  ProgressLine progress("dormivue: recording " + options_.module);
  uint64_t frame = 0;
  // Frame 0 is taken even after a stop signal, so that the file always shows a picture.
  for (; frame < total && (frame == 0 || !stopSignalReceived()); ++frame) {
    sleepUntil(t0 + frameDeadlineMicros(frame, options_.fps));
    // The frame that failed is not counted: a failure at frame 5 returns 5, for frames 0 to 4.
    if (!addFrame(frame, error)) return frame;
    progress.update(static_cast<double>(frame) / options_.fps, options_.seconds);
  }
  return frame;
}

void Recording::takeLastPicture() {
  // A recording that ended before frame 1 has not chosen its layout yet. This comes before the
  // check of the kind, so withLights() is settled for every kind of output.
  chooseLayout();
  if (outputs_.kind != PictureKind::png) return;
  // A PNG stores the colours themselves, so this capture needs no mapper.
  last_.emplace(nullptr);
  last_->captureWhole();
  if (withLights_) lastLights_ = dv::currentLights();
}

bool Recording::finish(uint64_t frames, std::string& error) {
  switch (outputs_.kind) {
    case PictureKind::none:
      return true;
    case PictureKind::gif:
      // writeHeldFrame matters here when the recording stopped before frame 1; otherwise the GIF
      // is already open and it does nothing. The last frame is shown until the moment the next one
      // would have started.
      return writeHeldFrame(error) && gif_.finish(frameStartCentis(frames, options_.fps), error);
    case PictureKind::png: {
      const int descriptor = outputs_.picture.descriptor();
      // Given up first because writePng closes the descriptor itself; it must not have two owners.
      outputs_.picture.releaseDescriptor();
      const dv::Picture picture =
          withLights_ ? besideLightColumn(last_->picture(), lastLights_) : last_->picture();
      return writePng(descriptor, picture, error);
    }
  }
  return false;
}

// Decides once and for all: lights set after this leave the layout alone, since an open GIF cannot
// change its size.
void Recording::chooseLayout() {
  if (layoutChosen_) return;
  layoutChosen_ = true;
  withLights_ = !dv::keyboardTimeline().empty();
}

bool Recording::addFrame(uint64_t frame, std::string& error) {
  if (frame == 1) chooseLayout();
  if (outputs_.kind != PictureKind::gif) return true;
  if (frame == 0) {
    capture_->captureWhole();
    heldLights_ = dv::currentLights();
    return true;
  }
  // Must come before captureChanges, which overwrites the indices that still hold frame 0.
  if (!writeHeldFrame(error)) return false;
  std::vector<PelBox> changed = capture_->captureChanges();
  if (!framed_) {
    return gif_.addFrame(capture_->indexed(), changed, frameStartCentis(frame, options_.fps),
                         error);
  }
  // The changed boxes are enough, as the rest of framed_ still equals the screen from the frame
  // before.
  for (const PelBox& box : changed) framed_->copyScreen(capture_->indexed(), box);
  changed.push_back(framed_->showLights(dv::currentLights()));
  return gif_.addFrame(framed_->indexed(), changed, frameStartCentis(frame, options_.fps), error);
}

// Opens the GIF in the chosen layout and writes the first frame held so far.
bool Recording::writeHeldFrame(std::string& error) {
  if (gifOpen_) return true;
  gifOpen_ = true;
  const int32_t width = options_.size.width, height = options_.size.height;
  if (withLights_) framed_.emplace(width, height, *mapper_);
  const int32_t gifWidth = framed_ ? framed_->width() : width;
  const int32_t gifHeight = framed_ ? framed_->height() : height;
  if (!gif_.open(outputs_.picture.descriptor(), gifWidth, gifHeight, mapper_->palette(),
                 transparentIndex, error)) {
    return false;
  }
  outputs_.picture.releaseDescriptor();
  // Without frame 0, as when the recording has no frames at all, the GIF is opened but gets no
  // picture.
  if (!heldLights_) return true;
  const PelBox screen{0, 0, width, height};
  if (!framed_) return gif_.addFrame(capture_->indexed(), screen, 0, error);
  framed_->copyScreen(capture_->indexed(), screen);
  // The returned box is not needed, because the first frame is written whole.
  framed_->showLights(*heldLights_);
  return gif_.addFrame(framed_->indexed(), {0, 0, gifWidth, gifHeight}, 0, error);
}

}  // namespace host
