// Copies the platform screen's dirty area into an X window through an image shared
// with the server (MIT-SHM), or through plain image requests where memory cannot be
// shared (a remote display). Works on SDL's own X connection and never waits for the
// server. A server that reads the shared image late shows newer pels of an area that
// the next present sends again, so the window always ends up right. A dirty area that is
// black where the window is known to show black is neither copied nor sent: the image
// and the window hold that black already. Where the shared image has the screen's size
// and no overlay is shown, the screen's pels live in it: nothing is copied, every dirty
// area is sent, and the process holds one full-screen set of pels, not two.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "display/shown_tiles.h"
#include "display/window_overlay.h"
#include "dormivue/types.h"

struct SDL_Window;

namespace host::display {

struct PresentedImage;

class XImagePresenter {
 public:
  // Null when the window is not an X11 one or its pixels are not 32-bit 0xRRGGBB:
  // the caller then keeps SDL's window surface.
  static std::unique_ptr<XImagePresenter> open(SDL_Window* window);
  ~XImagePresenter();
  XImagePresenter(const XImagePresenter&) = delete;
  XImagePresenter& operator=(const XImagePresenter&) = delete;

  // Copies rects (platform coordinates, y up) and sends them.
  void present(const std::vector<RECTL>& rects);
  // After a size change: the image is made again at the window's new size.
  void sizeChanged();
  // The window lost what it showed (an exposure): the next present sends all it is given.
  void forgetShown();
  // The window lost that area (its pels, y down): it is copied and sent again.
  void repaint(const PelArea& area);
  // Shown over what the screen holds there from the next present on (null: none). The
  // caller keeps it while it is set.
  void setOverlay(const Overlay* overlay);

 private:
  struct Connection;
  explicit XImagePresenter(std::unique_ptr<Connection> connection);
  bool ensureImage();
  // The areas of the window sent, from the dirty rectangles (y up).
  std::vector<PelArea> partsOfLentImage(const std::vector<RECTL>& rects) const;
  std::vector<PelArea> partsCopied(const std::vector<RECTL>& rects);

  std::unique_ptr<Connection> connection_;
  std::unique_ptr<PresentedImage> image_;
  ShownTiles shown_;
  const Overlay* overlay_ = nullptr;
  bool sizeChanged_ = false;
};

}  // namespace host::display
