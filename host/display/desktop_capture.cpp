/*
 * Copies part of the X root window, or one whole window, into the desktop picture kept behind the
 * dv functions. Each public call opens its own X connection. The painting ones describe their
 * source as a Drawable, and paintDrawable then reads it in bands, each converted to 0x00RRGGBB,
 * either straight onto the picture or through a dv::Picture when the sizes differ. A failing step
 * puts its reason in error and the call returns false.
 */
#include "display/desktop_capture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <bit>
#include <memory>
#include <optional>
#include <vector>

#include "dormivue/host/screen.h"

#include "session/x11_connection.h"

namespace host::display {
namespace {

// XDestroyImage frees the pels along with the image, so a band's data is gone once its handle is.
struct ImageDestroyer {
  void operator()(XImage* image) const { XDestroyImage(image); }
};
using ImageHandle = std::unique_ptr<XImage, ImageDestroyer>;

// Scales one colour field of any width to 0..255, rounding to nearest. With the mask 0xF800 the
// field has 5 bits and top is 31: the value 31 gives 255, and 16 gives (4080 + 15) / 31 = 132. A
// zero mask returns first, as the shift would otherwise be as wide as the type.
uint32_t channel(unsigned long pixel, unsigned long mask) {
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const int bits = std::popcount(mask);
  const auto value = static_cast<uint32_t>((pixel & mask) >> shift);
  const uint32_t top = (1u << bits) - 1;
  return top == 0 ? 0 : (value * 255 + top / 2) / top;
}

// Without masks a pixel is an index into a colour map, and channel would turn every pel black.
bool trueColour(const XImage& image, std::string& error) {
  if (image.red_mask == 0 || image.green_mask == 0 || image.blue_mask == 0) {
    error = "the screen uses colour maps, not true colour";
    return false;
  }
  return true;
}

// Converts a band of rows into rows of image.width pels 0x00RRGGBB from pels on.
void convertBand(const XImage& image, uint32_t* pels) {
  // In this layout a row can be read as whole words, with just the unused top byte cleared. The
  // others go through XGetPixel, one call a pel, which deals with depth and byte order.
  const bool plain = image.bits_per_pixel == 32 && image.red_mask == 0xFF0000 &&
                     image.green_mask == 0xFF00 && image.blue_mask == 0xFF &&
                     image.byte_order == LSBFirst;
  for (int y = 0; y < image.height; ++y) {
    uint32_t* out = pels + static_cast<size_t>(y) * static_cast<size_t>(image.width);
    if (plain) {
      // Steps by bytes_per_line, since X may pad its rows.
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

// Replaces the reason x11::openDisplay gives, so that callers see one wording.
x11::DisplayHandle openDisplay(std::string& error) {
  x11::DisplayHandle display = x11::openDisplay(nullptr, error);
  if (!display) error = "no X display to capture";
  return display;
}

// Borrows the connection: the DisplayHandle in the public function must outlive it.
struct Drawable {
  Display* display = nullptr;
  Window window = 0;
  int x = 0;  // the part of it read
  int y = 0;
  unsigned width = 0;
  unsigned height = 0;
};

// Read in bands, so that the X image never holds a second copy of the whole screen:
// each band's rows go to take(pels, top, rows) as they come.
template <class Take>
bool readBands(const Drawable& d, Take take, std::string& error) {
  // 1080 rows are read as 16 bands of 64 and a last one of 56.
  constexpr unsigned bandRows = 64;
  std::vector<uint32_t> band;
  for (unsigned top = 0; top < d.height; top += bandRows) {
    const unsigned rows = std::min(bandRows, d.height - top);
    ImageHandle image(XGetImage(d.display, d.window, d.x, d.y + static_cast<int>(top), d.width,
                                rows, AllPlanes, ZPixmap));
    // The window can be unmapped or resized between two bands, and XGetImage then fails with an X
    // error, so this is checked for each band.
    if (!x11::syncClean(d.display) || !image) {
      error = "X refused to read the screen";
      return false;
    }
    if (!trueColour(*image, error)) return false;
    band.resize(static_cast<size_t>(d.width) * rows);
    convertBand(*image, band.data());
    // The receiver stops the reading by returning false. Bands taken before a failure stay with
    // it, so it may be left with the upper part only.
    if (!take(band.data(), static_cast<int32_t>(top), static_cast<int32_t>(rows))) {
      error = "the screen changed its size during the capture";
      return false;
    }
  }
  return true;
}

std::optional<dv::Picture> captureDrawable(const Drawable& d, std::string& error) {
  dv::Picture picture;
  picture.width = static_cast<int32_t>(d.width);
  picture.height = static_cast<int32_t>(d.height);
  const bool read = readBands(
      d,
      [&](const uint32_t* pels, int32_t top, int32_t rows) {
        // Allocated with the first band, so a source that cannot be read at all costs no full-size
        // buffer.
        if (picture.rgb.empty()) picture.rgb.resize(static_cast<size_t>(d.width) * d.height);
        std::copy_n(pels, static_cast<size_t>(rows) * d.width,
                    picture.rgb.data() + static_cast<size_t>(top) * d.width);
        return true;
      },
      error);
  if (!read) return std::nullopt;
  return picture;
}

// A capture of the screen's size goes straight on it, band by band: the process never
// holds the whole of it twice.
bool paintDrawable(const Drawable& d, const std::string& name, std::string& error) {
  // With another size the rows do not match the screen's, so the picture is read whole and handed
  // over with its own dimensions. On this path a failed read leaves the desktop picture untouched.
  if (static_cast<int32_t>(d.width) != dv::screenWidth() ||
      static_cast<int32_t>(d.height) != dv::screenHeight()) {
    auto picture = captureDrawable(d, error);
    if (!picture) return false;
    dv::setDesktopPicture(std::move(*picture), name);
    return true;
  }
  return readBands(
      d,
      [&](const uint32_t* pels, int32_t top, int32_t rows) {
        // The size was compared before the first band, but the screen may change while the rest
        // are read; a refusal here ends the capture with that reason.
        return dv::paintDesktopRows(name, top, rows, pels);
      },
      error);
}

// The part of the root window that area covers; nothing where it lies off the screen.
std::optional<Drawable> rootPart(Display* display, const CaptureArea& area, std::string& error) {
  // Clips to the default screen: x = -100 with a width of 500 leaves the columns 0 to 400. An area
  // with no width or height ends in the same error as one that lies outside.
  Screen* screen = DefaultScreenOfDisplay(display);
  const int left = std::max(area.x, 0);
  const int top = std::max(area.y, 0);
  const int right = std::min(area.x + area.width, WidthOfScreen(screen));
  const int bottom = std::min(area.y + area.height, HeightOfScreen(screen));
  if (right <= left || bottom <= top) {
    error = "the area lies off the screen";
    return std::nullopt;
  }
  return Drawable{
      display, RootWindowOfScreen(screen),          left,
      top,     static_cast<unsigned>(right - left), static_cast<unsigned>(bottom - top)};
}

// The whole of a window that is on the screen.
std::optional<Drawable> wholeWindow(Display* display, uint64_t windowId, std::string& error) {
  XWindowAttributes attributes{};
  const Status found = XGetWindowAttributes(display, windowId, &attributes);
  // The window may belong to another program and vanish at any time, so both the X error state and
  // the returned status are checked before the attributes are used.
  if (!x11::syncClean(display) || found == 0) {
    error = "no such window";
    return std::nullopt;
  }
  // IsViewable means that the window and all its ancestors are mapped; XGetImage refuses a window
  // that is not.
  if (attributes.map_state != IsViewable) {
    error = "the window is not on the screen";
    return std::nullopt;
  }
  // Starts at the window's own origin with its inner size, so the border is left out.
  return Drawable{
      display, static_cast<Window>(windowId),           0,
      0,       static_cast<unsigned>(attributes.width), static_cast<unsigned>(attributes.height)};
}

}  // namespace

bool paintRootAreaOnScreen(const CaptureArea& area, const std::string& name, std::string& error) {
  const x11::DisplayHandle display = openDisplay(error);
  if (!display) return false;
  const auto part = rootPart(display.get(), area, error);
  return part && paintDrawable(*part, name, error);
}

// True for an unmapped window too, which paintWindowOnScreen would refuse. False can also mean
// that no display was reached.
bool windowExists(uint64_t windowId) {
  std::string ignored;
  const x11::DisplayHandle display = openDisplay(ignored);
  if (!display) return false;
  XWindowAttributes attributes{};
  const Status found = XGetWindowAttributes(display.get(), windowId, &attributes);
  return x11::syncClean(display.get()) && found != 0;
}

bool paintWindowOnScreen(uint64_t windowId, const std::string& name, std::string& error) {
  const x11::DisplayHandle display = openDisplay(error);
  if (!display) return false;
  const auto window = wholeWindow(display.get(), windowId, error);
  // When wholeWindow found nothing, error already holds its reason and nothing is painted.
  return window && paintDrawable(*window, name, error);
}

// 0 stands for no display, as X gives no window that id.
uint64_t rootWindowId() {
  std::string ignored;
  const x11::DisplayHandle display = openDisplay(ignored);
  return display ? DefaultRootWindow(display.get()) : 0;
}

}  // namespace host::display
