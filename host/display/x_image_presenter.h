// Copies the platform screen's dirty area into an X window through an image shared
// with the server (MIT-SHM), or through plain image requests where memory cannot be
// shared (a remote display). Works on SDL's own X connection and never waits for the
// server: a shared image is written again only after the server reports it read.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "dormivue/types.h"

struct SDL_Window;
union SDL_Event;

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

  // Copies rects (platform coordinates, y up) and sends them; the last one asks the
  // server to tell when it has read the shared image.
  void present(const std::vector<RECTL>& rects);
  // True while the server may still be reading the shared image.
  bool busy() const;
  // Takes the server's completion notice out of SDL's event stream.
  void noteEvent(const SDL_Event& event);
  // After a size change: the image is made again at the window's new size.
  void sizeChanged();
  bool shared() const;

 private:
  struct Connection;
  explicit XImagePresenter(std::unique_ptr<Connection> connection);
  bool ensureImage();

  std::unique_ptr<Connection> connection_;
  std::unique_ptr<PresentedImage> image_;
  bool sizeChanged_ = false;
  bool awaitingCompletion_ = false;
  std::chrono::steady_clock::time_point sentAt_;
};

}  // namespace host::display
