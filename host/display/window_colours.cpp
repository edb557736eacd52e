/*
 * Asks the X server for a window's visual and depth and turns down those that cannot show true
 * colours; windows outside X pass unasked.
 */
#include "display/window_colours.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace host::display {
namespace {

// Below this SDL's conversion shows nothing sensible.
constexpr int leastDepth = 15;

// The default is reached for a TrueColor window too, when its depth is too small.
const char* className(int visualClass) {
  switch (visualClass) {
    case StaticGray:
      return "StaticGray";
    case GrayScale:
      return "GrayScale";
    case StaticColor:
      return "StaticColor";
    case PseudoColor:
      return "PseudoColor";
    case DirectColor:
      return "DirectColor";
    default:
      return "TrueColor";
  }
}

}  // namespace

bool showsTrueColour(SDL_Window* window, std::string& error) {
  SDL_SysWMinfo info;
  // SDL fills in the info only for a caller that names its version; a failed query would let the
  // window pass.
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return true;
  }
  XWindowAttributes attributes;
  if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) == 0 ||
      attributes.visual == nullptr) {
    return true;
  }
  // SDL gives a DirectColor window of its own an identity colour map.
  const int visualClass = attributes.visual->c_class;
  // Both must hold: 8-bit TrueColor fails by depth, 24-bit PseudoColor by class.
  if ((visualClass == TrueColor || visualClass == DirectColor) && attributes.depth >= leastDepth) {
    return true;
  }
  error = std::string("the window has ") + std::to_string(attributes.depth) + "-bit " +
          className(visualClass) + " pels; the saver draws only with " +
          std::to_string(leastDepth) + " bits of colour or more (an X server of depth 16 or 24)";
  return false;
}

}  // namespace host::display
