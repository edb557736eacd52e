// The desktop surface: the one screen every presentation space draws on.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "dormivue/host/screen.h"
#include "dormivue/inspect.h"
#include "raster/canvas.h"
#include "raster/dirty_tiles.h"
#include "raster/huge_page_allocator.h"

namespace dv::raster {

using PelBuffer = std::vector<uint32_t, HugePageAllocator<uint32_t>>;

// Every member takes the surface's lock for the length of the call; draw() runs the
// drawing under it, and the drawing marks what it touched as dirty.
class Surface {
 public:
  static constexpr int32_t defaultWidth = 1024;
  static constexpr int32_t defaultHeight = 768;
  static constexpr int32_t maxSide = 16384;
  static constexpr int64_t maxPixels = int64_t{1} << 26;

  static Surface& screen();

  bool resize(int32_t width, int32_t height);
  void setDesktopPicture(Picture picture, const std::string& name);
  // Lets the picture go once it is painted; later repaints paint the built-in desktop.
  void releaseDesktopPicture();
  void useBuiltinDesktop();
  bool paintDesktopRows(const std::string& name, int32_t top, int32_t rows, const uint32_t* pels);
  std::string desktopName() const;
  // Paints the desktop over everything and forgets earlier dirty areas.
  void repaintDesktop();

  int32_t width() const;
  int32_t height() const;
  uint32_t pixel(int32_t x, int32_t y) const;  // 0 outside
  // The pel at (x, y); false outside the screen.
  bool pixelAt(int64_t x, int64_t y, uint32_t& out) const;
  void copyTo(Picture& out) const;
  void copyRect(const RECTL& rect, uint32_t* out, size_t outStride) const;
  void copyRects(std::vector<ScreenCopy>& copies, size_t outStride) const;
  std::vector<RECTL> takeDirtyRects();
  // Called, outside the lock, by the drawing that makes a clean screen dirty.
  void setChangeNotifier(std::function<void()> notify);
  // The pels move into memory of the caller's, rows top first, and the surface's own go
  // (see lendScreenPels).
  bool lendPels(uint32_t* topRowFirst, int32_t width, int32_t height);
  void takePelsBack(const uint32_t* topRowFirst);
  bool pelsLentTo(const uint32_t* topRowFirst) const;

  template <class Drawing>
  RECTL draw(Drawing&& drawing) {
    RECTL touched;
    bool becameDirty = false;
    {
      std::lock_guard guard(mutex_);
      const bool wasClean = dirty_.empty();
      Canvas canvas = canvasLocked();
      touched = drawing(canvas);
      becameDirty = wasClean && !dirty_.empty();
    }
    if (becameDirty && hasNotifier_.load(std::memory_order_relaxed)) notifyChange();
    return touched;
  }

 private:
  Surface();
  Canvas canvasLocked();
  void repaintLocked();
  void copyRectLocked(const RECTL& rect, uint32_t* out, size_t outStride) const;
  bool isBlackLocked(const RECTL& rect) const;
  void prefetchLocked(const RECTL& rect) const;
  void notifyChange();
  const uint32_t* rowLocked(int32_t y) const { return base_ + static_cast<int64_t>(y) * stride_; }
  void useOwnPelsLocked(PelBuffer pixels);

  mutable std::mutex mutex_;
  int32_t width_ = defaultWidth;
  int32_t height_ = defaultHeight;
  PelBuffer pixels_;  // empty while the pels are lent
  uint32_t* lent_ = nullptr;
  uint32_t* base_ = nullptr;  // row 0, the bottom row
  int64_t stride_ = 0;
  std::optional<Picture> picture_;
  std::string pictureName_;
  DirtyTiles dirty_;
  std::atomic<bool> hasNotifier_{false};
  std::mutex notifyMutex_;  // held while notify_ runs, so that replacing it waits
  std::function<void()> notify_;
};

}  // namespace dv::raster
