#include "display/part_buffers.h"

#include <algorithm>

#include "dormivue/host/screen.h"

namespace host::display {
namespace {

// The unused byte made opaque: screenshots and some compositors read it as alpha.
void makeOpaque(uint32_t* pixels, size_t stride, const PelArea& a) {
  for (int32_t row = 0; row < a.rows; ++row) {
    uint32_t* pel = pixels + static_cast<size_t>(a.top + row) * stride + a.left;
    for (int32_t column = 0; column < a.columns; ++column) pel[column] |= 0xFF000000u;
  }
}

}  // namespace

void PartBuffers::place(const PelArea& part, int32_t screenWidth, int32_t screenHeight,
                        uint32_t* const (&pixels)[count]) {
  part_ = part;
  screenWidth_ = screenWidth;
  screenHeight_ = screenHeight;
  recent_.reset(part.columns, part.rows);
  for (int i = 0; i < count; ++i) {
    buffers_[i].pixels = pixels[i];
    buffers_[i].lacks.reset(part.columns, part.rows);
    buffers_[i].black.forget(part.columns, part.rows);
  }
  owesWholePart();
}

// What the compositor shows is not taken on trust: all of it is told again.
void PartBuffers::owesWholePart() {
  if (part_.columns <= 0 || part_.rows <= 0) return;
  recent_.addAll();
  shown_ = -1;
  unshown_ = true;
}

void PartBuffers::add(const std::vector<RECTL>& changes) {
  for (const RECTL& change : changes) {
    const auto area = screenAreaOnPart(change, screenWidth_, screenHeight_, part_);
    if (!area) continue;
    recent_.add(static_cast<const PelArea&>(*area));
    unshown_ = true;
  }
}

int PartBuffers::leastBehind(const bool (&free)[count]) const {
  // The buffer shown last lacks only what changed since.
  if (shown_ >= 0 && free[shown_]) return shown_;
  for (int i = 0; i < count; ++i) {
    if (free[i]) return i;
  }
  return -1;
}

std::vector<PelArea> PartBuffers::fill(int index) {
  Buffer& b = buffers_[index];
  for (Buffer& each : buffers_) each.lacks.add(recent_);
  std::vector<PelArea> recent;
  std::vector<PelArea> old;
  // Nothing shown yet: the screen is the only source.
  const bool fromShown = shown_ >= 0 && shown_ != index;
  TileSet::eachRun(
      b.lacks, recent_,
      [fromShown](uint64_t, uint64_t changed) { return fromShown ? changed : ~uint64_t{0}; },
      [&](const PelArea& run) { recent.push_back(run); });
  if (fromShown) {
    TileSet::eachRun(
        b.lacks, recent_, [](uint64_t, uint64_t changed) { return ~changed; },
        [&](const PelArea& run) { old.push_back(run); });
  }
  // Before the copies, which may go into the buffer shown last.
  std::vector<bool> wasBlack;
  for (const PelArea& run : recent) {
    wasBlack.push_back(shown_ >= 0 && buffers_[shown_].black.shownBlack(run));
  }
  copyFromShown(b, old);
  copyFromScreen(b, recent);
  b.lacks.clear();
  recent_.clear();
  unshown_ = false;
  std::vector<PelArea> differing;
  for (size_t i = 0; i < recent.size(); ++i) {
    if (!(wasBlack[i] && b.black.shownBlack(recent[i]))) differing.push_back(recent[i]);
  }
  return differing;
}

// Unchanged since the shown buffer's fill: that buffer holds what the screen does.
void PartBuffers::copyFromShown(Buffer& to, const std::vector<PelArea>& runs) const {
  // Nothing is taken from a buffer when none was shown yet.
  if (runs.empty()) return;
  const Buffer& from = buffers_[shown_];
  const size_t stride = static_cast<size_t>(part_.columns);
  for (const PelArea& run : runs) {
    if (to.black.shownBlack(run) && from.black.shownBlack(run)) continue;
    for (int32_t row = 0; row < run.rows; ++row) {
      const size_t at = static_cast<size_t>(run.top + row) * stride + run.left;
      std::copy_n(from.pixels + at, run.columns, to.pixels + at);
    }
    to.black.noteCopied(from.black, run);
  }
}

void PartBuffers::copyFromScreen(Buffer& to, const std::vector<PelArea>& runs) const {
  const size_t stride = static_cast<size_t>(part_.columns);
  std::vector<dv::ScreenCopy> copies;
  copies.reserve(runs.size());
  for (const PelArea& run : runs) {
    const PelArea onScreen{part_.left + run.left, part_.top + run.top, run.columns, run.rows};
    uint32_t* out = to.pixels + static_cast<size_t>(run.top) * stride + run.left;
    copies.push_back({screenRectOf(onScreen, screenHeight_), out, to.black.shownBlack(run)});
  }
  // All of them under one hold of the screen's lock.
  dv::copyScreenRects(copies, stride);
  for (size_t i = 0; i < copies.size(); ++i) {
    if (copies[i].leftOut) continue;
    makeOpaque(to.pixels, stride, runs[i]);
    to.black.noteSent(to.pixels, stride, runs[i]);
  }
}

}  // namespace host::display
