/*
 * Holds the pels of the one screen and paints, copies, lends and reclaims them under a single
 * mutex. Rows are reached through `base_` and `stride_`, so the same code serves the surface's own
 * buffer, bottom row first, and lent memory, top row first. Methods ending in Locked expect the
 * caller to hold `mutex_`; it is not recursive, so a public method must not call another while
 * holding it. Painting marks tiles in `dirty_`, which takeDirtyRects hands out and clears. The
 * change notifier has a mutex of its own and runs after the pel lock is released.
 */
#include "raster/surface.h"

#include <algorithm>
#include <new>
#include <utility>

#include "dormivue/host/screen.h"
#include "raster/desktop_picture.h"

namespace dv::raster {
namespace {
constexpr const char* builtinDesktopName = "built-in";
}

// The first caller builds the surface; the language makes other threads wait until that is done.
Surface& Surface::screen() {
  // Never destroyed: a platform thread may still use it while the process exits.
  static auto* instance = new Surface;
  return *instance;
}

Surface::Surface() : pictureName_(builtinDesktopName) {
  // The buffer comes unpainted from its allocator, so it must be installed and then painted before
  // anyone can read it. No lock is needed, as no other thread can reach the object yet.
  useOwnPelsLocked(PelBuffer(static_cast<size_t>(defaultWidth) * defaultHeight));
  repaintLocked();
}

// Good only while the lock is held: resizing, lending and taking back all replace `base_`.
Canvas Surface::canvasLocked() {
  return Canvas{base_, width_, height_, &dirty_, stride_};
}

// `width_` must already have its new value, since the stride is taken from it. Clearing `lent_`
// ends a loan without touching the borrower's memory.
void Surface::useOwnPelsLocked(PelBuffer pixels) {
  pixels_ = std::move(pixels);
  lent_ = nullptr;
  base_ = pixels_.data();
  stride_ = width_;
}

void Surface::repaintLocked() {
  Canvas canvas = canvasLocked();
  if (picture_) {
    paintPicture(canvas, *picture_);
  } else {
    paintBuiltinDesktop(canvas);
  }
  // Fits the grid to the current size and drops older marks. It has to come before the add, which
  // clips to the grid's size.
  dirty_.resize(width_, height_);
  dirty_.add(RECTL{0, 0, width_, height_});
}

bool Surface::resize(int32_t width, int32_t height) {
  // The product is limited as well as the sides: 16384 x 4096 is exactly 2^26 pels and passes,
  // 16384 x 4097 does not.
  if (width <= 0 || height <= 0 || width > maxSide || height > maxSide ||
      static_cast<int64_t>(width) * height > maxPixels) {
    return false;
  }
  // Allocated before the lock is taken and before a member changes, so a failure leaves the old
  // screen whole and drawing isn't held up meanwhile.
  PelBuffer pixels;
  try {
    pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  } catch (const std::bad_alloc&) {
    return false;
  }
  std::lock_guard guard(mutex_);
  width_ = width;
  height_ = height;
  useOwnPelsLocked(std::move(pixels));
  repaintLocked();
  return true;
}

void Surface::setDesktopPicture(Picture picture, const std::string& name) {
  // Decided before locking, because useBuiltinDesktop takes the lock itself.
  if (!isUsablePicture(picture)) {
    useBuiltinDesktop();
    return;
  }
  std::lock_guard guard(mutex_);
  picture_ = std::move(picture);
  pictureName_ = name;
  repaintLocked();
}

void Surface::useBuiltinDesktop() {
  std::lock_guard guard(mutex_);
  picture_.reset();
  pictureName_ = builtinDesktopName;
  repaintLocked();
}

// Neither repaints nor renames: the pels on the screen still show the picture.
void Surface::releaseDesktopPicture() {
  std::lock_guard guard(mutex_);
  picture_.reset();
}

bool Surface::paintDesktopRows(const std::string& name, int32_t top, int32_t rows,
                               const uint32_t* pels) {
  std::lock_guard guard(mutex_);
  // Written as a subtraction because `top + rows` could overflow.
  if (pels == nullptr || rows <= 0 || top < 0 || top > height_ - rows) return false;
  picture_.reset();
  pictureName_ = name;
  const size_t rowPels = static_cast<size_t>(width_);
  for (int32_t r = 0; r < rows; ++r) {
    const uint32_t* from = pels + static_cast<size_t>(r) * rowPels;
    // `top` counts down from the upper edge, while surface rows count up from the bottom. With a
    // height of 768, top 10 and rows 2, the rows go to y 757 and 756, and the marked area is 756
    // to 758.
    uint32_t* to = base_ + static_cast<int64_t>(height_ - 1 - top - r) * stride_;
    std::transform(from, from + width_, to, [](uint32_t p) { return p & 0xFFFFFFu; });
  }
  dirty_.add(RECTL{0, height_ - top - rows, width_, height_ - top});
  return true;
}

std::string Surface::desktopName() const {
  std::lock_guard guard(mutex_);
  return pictureName_;
}

void Surface::repaintDesktop() {
  std::lock_guard guard(mutex_);
  repaintLocked();
}

int32_t Surface::width() const {
  std::lock_guard guard(mutex_);
  return width_;
}

int32_t Surface::height() const {
  std::lock_guard guard(mutex_);
  return height_;
}

uint32_t Surface::pixel(int32_t x, int32_t y) const {
  uint32_t rgb = 0;
  return pixelAt(x, y, rgb) ? rgb : 0;
}

bool Surface::pixelAt(int64_t x, int64_t y, uint32_t& out) const {
  std::lock_guard guard(mutex_);
  // Checked in 64 bits, before the cast that narrows y.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
  out = rowLocked(static_cast<int32_t>(y))[x];
  return true;
}

void Surface::copyTo(Picture& out) const {
  std::lock_guard guard(mutex_);
  out.width = width_;
  out.height = height_;
  out.rgb.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_));
  for (int32_t top = 0; top < height_; ++top) {
    const auto* row = rowLocked(height_ - 1 - top);
    std::copy(row, row + width_, out.rgb.data() + static_cast<size_t>(top) * width_);
  }
}

void Surface::copyRect(const RECTL& rect, uint32_t* out, size_t outStride) const {
  std::lock_guard guard(mutex_);
  copyRectLocked(rect, out, outStride);
}

void Surface::copyRects(std::vector<ScreenCopy>& copies, size_t outStride) const {
  // The runs are small and far apart, their rows last written by a drawing thread on
  // another processor: fetched one by one, each row is a wait of its own.
  constexpr size_t fetchedAhead = 8;
  std::lock_guard guard(mutex_);
  // Keeps eight rectangles fetched ahead. With ten copies this loop fetches 0 to 7, then copying
  // number 0 fetches 8 and copying number 1 fetches 9.
  for (size_t i = 0; i < std::min(fetchedAhead, copies.size()); ++i) prefetchLocked(copies[i].rect);
  for (size_t i = 0; i < copies.size(); ++i) {
    if (i + fetchedAhead < copies.size()) prefetchLocked(copies[i + fetchedAhead].rect);
    ScreenCopy& copy = copies[i];
    // When a copy is left out its `out` is not written. A rectangle wholly off the screen counts
    // as black.
    copy.leftOut = copy.unlessBlack && isBlackLocked(copy.rect);
    if (!copy.leftOut) copyRectLocked(copy.rect, copy.out, outStride);
  }
}

// The first and last pel of each row; the processor's own prefetching follows a long row.
void Surface::prefetchLocked(const RECTL& rect) const {
  const RECTL r = intersect(rect, RECTL{0, 0, width_, height_});
  if (isEmpty(r)) return;
  const auto last = static_cast<size_t>(r.xRight - r.xLeft - 1);
  for (int32_t y = r.yBottom; y < r.yTop; ++y) {
    const auto* row = rowLocked(y) + r.xLeft;
    __builtin_prefetch(row);
    __builtin_prefetch(row + last);
  }
}

// Whether every pel of the rectangle on the screen has black colour bits.
bool Surface::isBlackLocked(const RECTL& rect) const {
  const RECTL r = intersect(rect, RECTL{0, 0, width_, height_});
  if (isEmpty(r)) return true;
  const auto count = static_cast<size_t>(r.xRight - r.xLeft);
  // A bit set in one pel survives the OR, so a single test at the end answers for all; the top
  // byte is masked off there.
  uint32_t any = 0;
  for (int32_t y = r.yBottom; y < r.yTop; ++y) {
    const auto* row = rowLocked(y) + r.xLeft;
    for (size_t x = 0; x < count; ++x) any |= row[x];
  }
  return (any & 0xFFFFFF) == 0;
}

void Surface::copyRectLocked(const RECTL& rect, uint32_t* out, size_t outStride) const {
  if (out == nullptr || isEmpty(rect)) return;
  const RECTL r = intersect(rect, RECTL{0, 0, width_, height_});
  if (isEmpty(r)) return;
  const auto count = static_cast<size_t>(r.xRight - r.xLeft);
  for (int32_t y = r.yTop - 1; y >= r.yBottom; --y) {
    const auto* row = rowLocked(y) + r.xLeft;
    // Output positions are measured from the unclipped rectangle. For {-2, 760, 10, 770} on a
    // screen 768 high, row 767 goes to output row 2, starting at column 2; the places off the
    // screen are not written.
    const auto outRow = static_cast<size_t>(rect.yTop - 1 - y);
    std::copy(row, row + count, out + outRow * outStride + (r.xLeft - rect.xLeft));
  }
}

std::vector<RECTL> Surface::takeDirtyRects() {
  std::lock_guard guard(mutex_);
  return dirty_.take();
}

void Surface::setChangeNotifier(std::function<void()> notify) {
  std::lock_guard guard(notifyMutex_);
  notify_ = std::move(notify);
  // Only a hint that lets draw() skip the mutex; notifyChange looks at `notify_` again under the
  // lock, so relaxed order is enough.
  hasNotifier_.store(static_cast<bool>(notify_), std::memory_order_relaxed);
}

bool Surface::lendPels(uint32_t* topRowFirst, int32_t width, int32_t height) {
  std::lock_guard guard(mutex_);
  if (topRowFirst == nullptr || width != width_ || height != height_) return false;
  // Lending again to the same memory must not copy, as source and target would be the same rows.
  if (lent_ == topRowFirst) return true;
  // The rows copied are let go as the copy goes: at no time are both sets held whole.
  const size_t rowPels = static_cast<size_t>(width_);
  // Rows that fill about 2 MiB: at a width of 1920 that is 2097152 / 7680 = 273 rows.
  const size_t rowsAStep = std::max<size_t>(1, (size_t{2} << 20) / (rowPels * 4));
  for (int32_t y = 0; y < height_; ++y) {
    const uint32_t* row = rowLocked(y);
    std::copy(row, row + width_, topRowFirst + static_cast<size_t>(height_ - 1 - y) * rowPels);
    // Only the surface's own buffer is let go; if the pels already lie with another borrower,
    // `pixels_` is empty. Going up from y = 0 matters, since letGo frees from the buffer's start.
    if (lent_ == nullptr && (static_cast<size_t>(y) + 1) % rowsAStep == 0) {
      HugePageAllocator<uint32_t>::letGo(pixels_.data(), pixels_.size(),
                                         (static_cast<size_t>(y) + 1) * rowPels);
    }
  }
  pixels_ = PelBuffer();
  lent_ = topRowFirst;
  // Row 0 is the last row of the lent memory, and the negative stride leads up from there.
  base_ = topRowFirst + static_cast<size_t>(height_ - 1) * width_;
  stride_ = -static_cast<int64_t>(width_);
  return true;
}

void Surface::takePelsBack(const uint32_t* topRowFirst) {
  std::lock_guard guard(mutex_);
  // After a resize nothing is lent any more, so a late call with the old pointer does nothing.
  if (lent_ == nullptr || lent_ != topRowFirst) return;
  PelBuffer pixels(static_cast<size_t>(width_) * static_cast<size_t>(height_));
  for (int32_t y = 0; y < height_; ++y) {
    const uint32_t* row = rowLocked(y);
    std::copy(row, row + width_, pixels.data() + static_cast<size_t>(y) * width_);
  }
  useOwnPelsLocked(std::move(pixels));
}

bool Surface::pelsLentTo(const uint32_t* topRowFirst) const {
  std::lock_guard guard(mutex_);
  return lent_ != nullptr && lent_ == topRowFirst;
}

// Runs without `mutex_`, so the notifier may read the screen. It must not call setChangeNotifier,
// which would wait for the mutex held here.
void Surface::notifyChange() {
  std::lock_guard guard(notifyMutex_);
  if (notify_) notify_();
}

}  // namespace dv::raster
