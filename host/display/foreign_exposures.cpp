#include "display/foreign_exposures.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

namespace host::display {
namespace {

// The host thread's alone: it asks and it takes the events.
Window exposedWindow = 0;

}  // namespace

void askForExposures(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  Display* display = info.info.x11.display;
  const Window xWindow = info.info.x11.window;
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, xWindow, &attributes) == 0) return;
  // Added to what this connection already asks for; other clients' masks are their own.
  XSelectInput(display, xWindow, attributes.your_event_mask | ExposureMask);
  XFlush(display);
  exposedWindow = xWindow;
  // The area comes only with the X event itself; SDL's own event has none.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

std::optional<PelArea> exposedArea(const SDL_Event& event) {
  if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr ||
      event.syswm.msg->subsystem != SDL_SYSWM_X11) {
    return std::nullopt;
  }
  const XEvent& x = event.syswm.msg->msg.x11.event;
  if (x.type != Expose || x.xexpose.window != exposedWindow) return std::nullopt;
  return PelArea{x.xexpose.x, x.xexpose.y, x.xexpose.width, x.xexpose.height};
}

}  // namespace host::display
