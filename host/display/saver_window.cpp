/*
 * Opens or adopts the SDL window that a saver is shown in, and copies the platform screen's
 * changed rectangles to it. Opening checks the window's colours and tries for an XImagePresenter;
 * where there is none, frames go through SDL's window surface instead. Both ways begin in present,
 * which first takes a waiting overlay picture, so that the picture is drawn over the pels copied
 * after it. surfaceChanged makes the surface way fetch its surface again and tells the presenter
 * of the new size.
 */
#include "display/saver_window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "display/desktop_area.h"
#include "display/desktop_capture.h"
#include "display/foreign_exposures.h"
#include "display/screen_area.h"
#include "display/window_colours.h"
#include "display/x_connection_watch.h"
#include "display/x_heads.h"
#include "dormivue/host/screen.h"

namespace host::display {
namespace {

// SDL_PointInRect leaves out the right and bottom edges: with a 1920 wide display at 0 and another
// beside it, x 1920 matches the second alone. Display 0 serves when the pointer lies in none.
int displayUnderPointer() {
  int x = 0;
  int y = 0;
  SDL_GetGlobalMouseState(&x, &y);
  const SDL_Point point{x, y};
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(i, &bounds) == 0 && SDL_PointInRect(&point, &bounds)) return i;
  }
  return 0;
}

// SDL's displays, and on X11 the heads that only the server's other descriptions know.
std::vector<MonitorBounds> monitors() {
  std::vector<MonitorBounds> found;
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect b;
    if (SDL_GetDisplayBounds(i, &b) == 0) found.push_back({b.x, b.y, b.w, b.h});
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver != nullptr && std::strcmp(driver, "x11") == 0) {
    const std::vector<MonitorBounds> heads = xHeads();
    found.insert(found.end(), heads.begin(), heads.end());
  }
  // Both sources can name the same monitor, and createFullScreenWindow picks its mode by the
  // count: a monitor counted twice would get the borderless window.
  return distinctHeads(found);
}

// Sets error only when there are no bounds; when SDL_CreateWindow fails, error stays as it was and
// createOwnWindow words the message.
SDL_Window* createFullScreenWindow(std::string& error) {
  const std::vector<MonitorBounds> all = monitors();
  const auto area = desktopArea(all);
  if (!area) {
    error = std::string("no display bounds (") + SDL_GetError() + ")";
    return nullptr;
  }
  // Full-screen desktop mode fills one monitor; several take one borderless window
  // over all of them, kept above the others.
  const uint32_t flags =
      all.size() == 1 ? SDL_WINDOW_FULLSCREEN_DESKTOP
                      : SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SKIP_TASKBAR;
  return SDL_CreateWindow("Dormivue", area->x, area->y, area->width, area->height,
                          SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS | flags);
}

SDL_Window* createOwnWindow(const DisplayTarget& target, std::string& error) {
  SDL_Window* window = nullptr;
  if (target.kind == TargetKind::window) {
    const int display = displayUnderPointer();
    window = SDL_CreateWindow("Dormivue", SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                              SDL_WINDOWPOS_CENTERED_DISPLAY(display), target.width, target.height,
                              SDL_WINDOW_HIDDEN);
  } else {
    window = createFullScreenWindow(error);
    // Tells the two failures apart by error, so it must be empty on entry.
    if (window == nullptr && !error.empty()) return nullptr;
  }
  if (window == nullptr) error = std::string("cannot open a window (") + SDL_GetError() + ")";
  return window;
}

SDL_Window* adoptWindow(const DisplayTarget& target, std::string& error) {
  const uint64_t id = target.kind == TargetKind::rootWindow ? rootWindowId() : target.windowId;
  // parseWindowId never gives 0, so 0 here stands for rootWindowId finding no display.
  if (id == 0) {
    error = "no X display, so no root window to draw on";
    return nullptr;
  }
  if (target.kind == TargetKind::foreignWindow && !windowExists(id)) {
    char hex[32];
    std::snprintf(hex, sizeof hex, "0x%llx", static_cast<unsigned long long>(id));
    error = std::string("there is no X window ") + hex + " on this display to draw into";
    // The daemon destroyed it before a slow start got here: not the user's mistake.
    if (target.daemonWindow) noteWindowGone();
    return nullptr;
  }
  SDL_Window* window = SDL_CreateWindowFrom(reinterpret_cast<const void*>(id));
  if (window == nullptr) {
    error = "cannot draw into window " + std::to_string(id) + " (" + SDL_GetError() + ")";
  }
  return window;
}

}  // namespace

std::unique_ptr<SaverWindow> SaverWindow::open(const DisplayTarget& target, std::string& error) {
  const bool foreign = isHackTarget(target);
  SDL_Window* window = foreign ? adoptWindow(target, error) : createOwnWindow(target, error);
  if (window == nullptr) return nullptr;
  // SDL forgets an adopted window without destroying it.
  if (!showsTrueColour(window, error)) {
    // No SaverWindow owns the window yet; after the next step its destructor does this on a failed
    // return.
    SDL_DestroyWindow(window);
    return nullptr;
  }
  std::unique_ptr<SaverWindow> saver(new SaverWindow(window, foreign));
  if (foreign) {
    askForExposures(window);
    const auto screen = desktopArea(monitors());
    // At most half the desktop both ways: on 1920x1080, 960x540 is a preview and 961x540 is not.
    // The desktop spans all monitors; without bounds the answer is false.
    saver->preview_ =
        screen && saver->width_ * 2 <= screen->width && saver->height_ * 2 <= screen->height;
  }
  saver->presenter_ = XImagePresenter::open(window);
  // Having no presenter is no failure in itself. An own window is still hidden here, so its
  // surface is left to the first frame.
  if (foreign && !saver->presenter_ && !saver->refreshSurface()) {
    error = std::string("cannot draw into the window (") + SDL_GetError() + ")";
    return nullptr;
  }
  return saver;
}

SaverWindow::SaverWindow(SDL_Window* window, bool foreign) : window_(window), foreign_(foreign) {
  SDL_GetWindowSize(window_, &width_, &height_);
}

SaverWindow::~SaverWindow() {
  // SDL would wait for the server's answer for ever, and so would the image's release:
  // the process ends soon and takes both with it. The server may also have gone after
  // the run stopped for another reason (a session ending sends the stop signal first).
  if (!xServerAnswers()) {
    static_cast<void>(presenter_.release());
    return;
  }
  // The presenter goes before the window it draws on.
  presenter_.reset();
  // An adopted window skips the withdrawal, since it belongs to another program. An own window
  // whose withdrawal returns false is not destroyed.
  if (!foreign_ && !withdrawOwnWindow(window_)) return;
  SDL_DestroyWindow(window_);
}

WindowPlacement SaverWindow::placement() const {
  WindowPlacement p;
  SDL_GetWindowPosition(window_, &p.x, &p.y);
  SDL_GetWindowSize(window_, &p.width, &p.height);
  return p;
}

uint32_t SaverWindow::windowId() const {
  return SDL_GetWindowID(window_);
}

int SaverWindow::refreshRate() const {
  SDL_DisplayMode mode{};
  const int index = SDL_GetWindowDisplayIndex(window_);
  // A rate outside 20 to 500, such as the 0 SDL gives for an unknown one, becomes 60, so the
  // result is never 0.
  if (index >= 0 && SDL_GetCurrentDisplayMode(index, &mode) == 0 && mode.refresh_rate >= 20 &&
      mode.refresh_rate <= 500) {
    return mode.refresh_rate;
  }
  return 60;
}

void SaverWindow::show() {
  if (foreign_) return;
  SDL_ShowWindow(window_);
  SDL_RaiseWindow(window_);
  // Showing can change the window's size, so a surface fetched earlier is no longer relied on.
  surfaceChanged();
}

void SaverWindow::surfaceChanged() {
  surfaceValid_ = false;
  if (presenter_) presenter_->sizeChanged();
}

bool SaverWindow::refreshSurface() {
  if (surfaceValid_) return true;
  // SDL owns the surface and replaces it after a resize, so only the success is remembered and
  // callers ask for the pointer again.
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) return false;
  surfaceValid_ = true;
  return true;
}

void SaverWindow::present(const std::vector<RECTL>& rects) {
  takeOverlay();
  if (presenter_) {
    presenter_->present(rects);
  } else {
    presentOnSurface(rects);
  }
}

void SaverWindow::presentOnSurface(const std::vector<RECTL>& rects) {
  if (rects.empty() || !refreshSurface()) return;
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  const int32_t screenW = dv::screenWidth();
  const int32_t screenH = dv::screenHeight();
  std::vector<SDL_Rect> updated;
  updated.reserve(rects.size());
  // Both formats hold a pel in 32 bits with the colours where copyScreenRect puts them, so the
  // copy can go straight into the surface.
  const bool direct = surface->format->format == SDL_PIXELFORMAT_RGB888 ||
                      surface->format->format == SDL_PIXELFORMAT_ARGB8888;
  if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
  for (const RECTL& dirty : rects) {
    const auto area = screenAreaOnSurface(dirty, screenW, screenH, surface->w, surface->h);
    if (!area) continue;
    const int32_t columns = area->columns;
    const int32_t rows = area->rows;
    auto* target = static_cast<uint8_t*>(surface->pixels) +
                   static_cast<size_t>(area->top) * surface->pitch +
                   static_cast<size_t>(area->left) * 4;
    if (direct) {
      auto* pels = reinterpret_cast<uint32_t*>(target);
      // The pitch is in bytes, the stride in pels: 7680 becomes 1920.
      const size_t stride = static_cast<size_t>(surface->pitch) / 4;
      dv::copyScreenRect(area->screen, pels, stride);
      // The copy has just overwritten the picture's pels here, so it is drawn again over each
      // rectangle.
      if (overlay_) drawOverlay(*overlay_, *area, pels, stride);
    } else {
      staging_.resize(static_cast<size_t>(columns) * rows);
      dv::copyScreenRect(area->screen, staging_.data(), static_cast<size_t>(columns));
      if (overlay_) drawOverlay(*overlay_, *area, staging_.data(), static_cast<size_t>(columns));
      // The address above assumes 4 bytes a pel. On a 16-bit surface, column 10 begins 20 bytes
      // into the row, not 40.
      target = static_cast<uint8_t*>(surface->pixels) +
               static_cast<size_t>(area->top) * surface->pitch +
               static_cast<size_t>(area->left) * surface->format->BytesPerPixel;
      SDL_ConvertPixels(columns, rows, SDL_PIXELFORMAT_RGB888, staging_.data(), columns * 4,
                        surface->format->format, target, surface->pitch);
    }
    updated.push_back(SDL_Rect{area->left, area->top, columns, rows});
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (!updated.empty()) {
    // After the unlock, and in one call for all the rectangles.
    SDL_UpdateWindowSurfaceRects(window_, updated.data(), static_cast<int>(updated.size()));
  }
}

// A new picture is shown where the old one was and where it goes.
void SaverWindow::takeOverlay() {
  if (overlaySource_ == nullptr) return;
  std::optional<dv::Picture> picture = overlaySource_->take();
  // Nothing new: the present picture stays.
  if (!picture) return;
  // Read before overlay_ is replaced, or the old picture's place would be lost and its pels would
  // stay on the window.
  const std::optional<PelArea> before =
      overlay_ ? std::optional<PelArea>(overlay_->area()) : std::nullopt;
  overlay_ = overlayInCorner(std::move(*picture), width_, height_);
  // The pointer leads into this object's own member, so it is handed over anew after each
  // replacement, and null when no picture is left.
  if (presenter_) presenter_->setOverlay(overlay_ ? &*overlay_ : nullptr);
  if (before) repaint(*before);
  if (overlay_) repaint(overlay_->area());
}

void SaverWindow::repaint(const PelArea& area) {
  if (presenter_) {
    presenter_->repaint(area);
  } else {
    // Turns y down into y up: on a screen 1080 high, 100 rows from the top become y 980 to 1080.
    presentOnSurface({screenRectOf(area, dv::screenHeight())});
  }
}

void SaverWindow::presentAll() {
  // Comes first, so that the presenter does not leave out areas it takes to be on the window
  // already.
  if (presenter_) presenter_->forgetShown();
  present({RECTL{0, 0, dv::screenWidth(), dv::screenHeight()}});
}

}  // namespace host::display
