/*
 * Reads pixels from the X server and turns them into pictures of 0xRRGGBB values. The root and
 * window captures first settle which rectangle can be read, then share one routine that fetches it
 * band by band and converts each band in place. Each entry point asks for a display handle of its
 * own, so no state is kept between calls. Failures come back as an empty result, 0 or false, and
 * the captures add a reason.
 */
#include "display/desktop_capture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <bit>
#include <memory>

#include "session/x11_connection.h"

namespace host::display {
namespace {

struct ImageDestroyer {
  // XDestroyImage is a macro, so unique_ptr needs this wrapper to call it.
  void operator()(XImage* image) const { XDestroyImage(image); }
};
using ImageHandle = std::unique_ptr<XImage, ImageDestroyer>;

uint32_t channel(unsigned long pixel, unsigned long mask) {
  if (mask == 0) return 0;
  // The shift and the width come from the mask, and the result is scaled to 0..255 with rounding.
  // For mask 0xF800 the shift is 11 and top is 31, so a value of 16 gives (4080 + 15) / 31 = 132,
  // and 31 gives 255.
  const int shift = std::countr_zero(mask);
  const int bits = std::popcount(mask);
  const auto value = static_cast<uint32_t>((pixel & mask) >> shift);
  const uint32_t top = (1u << bits) - 1;
  return top == 0 ? 0 : (value * 255 + top / 2) / top;
}

bool trueColour(const XImage& image, std::string& error) {
  if (image.red_mask == 0 || image.green_mask == 0 || image.blue_mask == 0) {
    error = "the screen uses colour maps, not true colour";
    return false;
  }
  return true;
}

// Converts a band of rows into picture rows top..top + image.height - 1.
void convertBand(const XImage& image, dv::Picture& picture, int top) {
  // In this layout a pixel already has the picture's channel order, so a row is copied with just
  // its unused top byte cleared. Other layouts go through XGetPixel, which handles depth and byte
  // order but costs a call per pixel.
  const bool plain = image.bits_per_pixel == 32 && image.red_mask == 0xFF0000 &&
                     image.green_mask == 0xFF00 && image.blue_mask == 0xFF &&
                     image.byte_order == LSBFirst;
  for (int y = 0; y < image.height; ++y) {
    uint32_t* out = picture.rgb.data() + static_cast<size_t>(top + y) * picture.width;
    if (plain) {
      // Rows are stepped by bytes_per_line, since X may pad them beyond the width.
      const auto* row = reinterpret_cast<const uint32_t*>(image.data + y * image.bytes_per_line);
      std::transform(row, row + image.width, out, [](uint32_t p) { return p & 0xFFFFFFu; });
      continue;
    }
    for (int x = 0; x < image.width; ++x) {
      const unsigned long p = XGetPixel(const_cast<XImage*>(&image), x, y);
      out[x] = channel(p, image.red_mask) << 16 | channel(p, image.green_mask) << 8 |
               channel(p, image.blue_mask);
    }
  }
}

x11::DisplayHandle openDisplay(std::string& error) {
  x11::DisplayHandle display = x11::openDisplay(nullptr, error);
  if (!display) error = "no X display to capture";
  return display;
}

// Read in bands, so that the X image never holds a second copy of the whole screen.
std::optional<dv::Picture> captureDrawable(Display* display, Window window, int x, int y,
                                           unsigned width, unsigned height, std::string& error) {
  constexpr unsigned bandRows = 64;
  dv::Picture picture;
  picture.width = static_cast<int32_t>(width);
  picture.height = static_cast<int32_t>(height);
  for (unsigned top = 0; top < height; top += bandRows) {
    // The last band may be shorter: 1080 rows make 16 bands of 64 and one of 56.
    const unsigned rows = std::min(bandRows, height - top);
    ImageHandle image(
        XGetImage(display, window, x, y + static_cast<int>(top), width, rows, AllPlanes, ZPixmap));
    if (!x11::syncClean(display) || !image) {
      error = "X refused to read the screen";
      return std::nullopt;
    }
    if (!trueColour(*image, error)) return std::nullopt;
    // Allocated once the first band has proved readable, so a refused capture never reserves the
    // full picture.
    if (picture.rgb.empty()) picture.rgb.resize(static_cast<size_t>(width) * height);
    convertBand(*image, picture, static_cast<int>(top));
  }
  return picture;
}

}  // namespace

std::optional<dv::Picture> captureRootArea(const CaptureArea& area, std::string& error) {
  const x11::DisplayHandle display = openDisplay(error);
  if (!display) return std::nullopt;
  Screen* screen = DefaultScreenOfDisplay(display.get());
  // XGetImage fails for a rectangle that reaches outside the root, hence the clipping. An area at
  // x -100 with width 500 becomes 0 to 400, so the picture can be smaller than the area asked for.
  const int left = std::max(area.x, 0);
  const int top = std::max(area.y, 0);
  const int right = std::min(area.x + area.width, WidthOfScreen(screen));
  const int bottom = std::min(area.y + area.height, HeightOfScreen(screen));
  if (right <= left || bottom <= top) {
    error = "the area lies off the screen";
    return std::nullopt;
  }
  return captureDrawable(display.get(), RootWindowOfScreen(screen), left, top,
                         static_cast<unsigned>(right - left), static_cast<unsigned>(bottom - top),
                         error);
}

bool windowExists(uint64_t windowId) {
  std::string ignored;
  const x11::DisplayHandle display = openDisplay(ignored);
  if (!display) return false;
  XWindowAttributes attributes{};
  const Status found = XGetWindowAttributes(display.get(), windowId, &attributes);
  return x11::syncClean(display.get()) && found != 0;
}

std::optional<dv::Picture> captureWindow(uint64_t windowId, std::string& error) {
  const x11::DisplayHandle display = openDisplay(error);
  if (!display) return std::nullopt;
  XWindowAttributes attributes{};
  const Status found = XGetWindowAttributes(display.get(), windowId, &attributes);
  if (!x11::syncClean(display.get()) || found == 0) {
    error = "no such window";
    return std::nullopt;
  }
  // X does not give the contents of a window that is unmapped or has an unmapped ancestor, so this
  // is caught here with a clearer message.
  if (attributes.map_state != IsViewable) {
    error = "the window is not on the screen";
    return std::nullopt;
  }
  return captureDrawable(display.get(), windowId, 0, 0, static_cast<unsigned>(attributes.width),
                         static_cast<unsigned>(attributes.height), error);
}

uint64_t rootWindowId() {
  std::string ignored;
  const x11::DisplayHandle display = openDisplay(ignored);
  // X identifiers are valid across the whole server, so the number can be used on another
  // connection.
  return display ? DefaultRootWindow(display.get()) : 0;
}

}  // namespace host::display
