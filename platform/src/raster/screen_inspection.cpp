// The host's and the tests' view of the screen. These calls cost nothing and are
// not journalled.
#include <utility>

#include "dormivue/host/screen.h"
#include "dormivue/inspect.h"
#include "raster/colour_table.h"
#include "raster/surface.h"

namespace dv {

// False when the surface refuses the size or can't get memory for it; the old screen then stays as
// it was. On success everything drawn so far is replaced by the desktop.
bool setScreenSize(int32_t width, int32_t height) {
  return raster::Surface::screen().resize(width, height);
}

int32_t screenWidth() {
  return raster::Surface::screen().width();
}
int32_t screenHeight() {
  return raster::Surface::screen().height();
}

void setDesktopPicture(const Picture& picture, const std::string& name) {
  raster::Surface::screen().setDesktopPicture(picture, name);
}
// Moves the pels through to the surface, where the overload above has to copy them first.
void setDesktopPicture(Picture&& picture, const std::string& name) {
  raster::Surface::screen().setDesktopPicture(std::move(picture), name);
}
void releaseDesktopPicture() {
  raster::Surface::screen().releaseDesktopPicture();
}

void useBuiltinDesktop() {
  raster::Surface::screen().useBuiltinDesktop();
}
bool paintDesktopRows(const std::string& name, int32_t top, int32_t rows, const uint32_t* pels) {
  return raster::Surface::screen().paintDesktopRows(name, top, rows, pels);
}
std::string desktopName() {
  return raster::Surface::screen().desktopName();
}
std::optional<uint32_t> defaultColourOf(LONG index) {
  return raster::colourOfIndex(index);
}

// 0 outside the screen, so the result alone can't tell a black pel from a missing one.
uint32_t readPixel(int32_t x, int32_t y) {
  return raster::Surface::screen().pixel(x, y);
}
void copyScreen(Picture& out) {
  raster::Surface::screen().copyTo(out);
}

// Rows go out top first, `outStride` pels apart. `out` stands for the rectangle's own top left
// corner, even where that lies off the screen.
void copyScreenRect(const RECTL& rect, uint32_t* out, size_t outStride) {
  raster::Surface::screen().copyRect(rect, out, outStride);
}

void copyScreenRects(std::vector<ScreenCopy>& copies, size_t outStride) {
  raster::Surface::screen().copyRects(copies, outStride);
}

bool lendScreenPels(uint32_t* topRowFirst, int32_t width, int32_t height) {
  return raster::Surface::screen().lendPels(topRowFirst, width, height);
}
// The pointer must be the one given to lendScreenPels; with another one nothing happens.
void takeScreenPelsBack(const uint32_t* topRowFirst) {
  raster::Surface::screen().takePelsBack(topRowFirst);
}
bool screenPelsLentTo(const uint32_t* topRowFirst) {
  return raster::Surface::screen().pelsLentTo(topRowFirst);
}

// Taking the areas also clears them, so two callers would each see only part of the changes.
std::vector<RECTL> takeDirtyRects() {
  return raster::Surface::screen().takeDirtyRects();
}
void setScreenChangeNotifier(std::function<void()> notify) {
  raster::Surface::screen().setChangeNotifier(std::move(notify));
}

}  // namespace dv
