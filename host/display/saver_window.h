// The SDL window the saver shows in, and the copy of the platform screen's dirty area
// into it. On X11 through our own image shared with the server, elsewhere through the
// window surface: no renderer, no OpenGL.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "display/display_target.h"
#include "display/screen_area.h"
#include "display/window_overlay.h"
#include "display/x_image_presenter.h"
#include "dormivue/types.h"

struct SDL_Window;

namespace host::display {

struct WindowPlacement {
  int32_t x = 0;  // where the window's area lies on the screen, y down
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
};

class SaverWindow {
 public:
  // Created hidden, so that what the screen shows can still be captured; foreign
  // windows are adopted as they are. Null with the reason in error.
  static std::unique_ptr<SaverWindow> open(const DisplayTarget& target, std::string& error);
  ~SaverWindow();
  SaverWindow(const SaverWindow&) = delete;
  SaverWindow& operator=(const SaverWindow&) = delete;

  WindowPlacement placement() const;
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  bool foreign() const { return foreign_; }
  // A foreign window at most half as wide and as high as the screen: a settings
  // window's preview pane rather than the saver's own screen.
  bool preview() const { return preview_; }
  uint32_t windowId() const;  // SDL's, to match events
  int refreshRate() const;    // frames per second of its display
  SDL_Window* sdlWindow() const { return window_; }

  void show();
  // Copies rects (platform coordinates, y up, in a screen of this window's size).
  void present(const std::vector<RECTL>& rects);
  void presentAll();
  // The window lost that area (its pels, y down, as an exposure gives it): it is shown
  // again from the screen.
  void repaint(const PelArea& area);
  // After a size change or an exposure: the surface must be fetched again.
  void surfaceChanged();
  // From the next present on, the window shows the pictures that source is offered in
  // its top right corner, over the screen. The source outlives the window.
  void showOverlaysFrom(OverlaySource& source) { overlaySource_ = &source; }

 private:
  SaverWindow(SDL_Window* window, bool foreign);
  bool refreshSurface();
  void presentOnSurface(const std::vector<RECTL>& rects);
  void takeOverlay();

  SDL_Window* window_;
  bool foreign_;
  bool preview_ = false;
  int32_t width_ = 0;
  int32_t height_ = 0;
  bool surfaceValid_ = false;
  std::vector<uint32_t> staging_;
  OverlaySource* overlaySource_ = nullptr;
  std::optional<Overlay> overlay_;
  // X11 only; elsewhere SDL's window surface.
  std::unique_ptr<XImagePresenter> presenter_;
};

}  // namespace host::display
