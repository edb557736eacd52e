#include "display/sdl_video.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>

#include "display/x_connection_watch.h"

namespace host::display {
namespace {

void setSaverHints(SessionKind session) {
  // Signals belong to the host's own signal thread.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The default path renders the window surface through OpenGL, which on a software
  // renderer costs more than a whole core; plain surface updates cost about 1%.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // The saver is itself what the screen saver runs; SDL must not hold it off.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  if (session == SessionKind::wayland) SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland");
}

// SDL falls back to drivers that show nothing when no display is reachable; a saver
// running there would look like success to the user. Only an explicit choice counts.
bool showsNothing(const char* driver) {
  const char* chosen = std::getenv("SDL_VIDEODRIVER");
  if (chosen != nullptr && *chosen != '\0') return false;
  return driver == nullptr || std::strcmp(driver, "offscreen") == 0 ||
         std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "evdev") == 0;
}

// A variable that is set but leads nowhere is not the same as none set.
std::string unreachableDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') {
      return std::string("no display to run on: nothing answers at ") + name + "=" + value;
    }
  }
  return "no display to run on (set DISPLAY or WAYLAND_DISPLAY; headless: dormivue record)";
}

}  // namespace

std::unique_ptr<SdlVideo> SdlVideo::open(SessionKind session, uint64_t foreignWindow,
                                         std::string& error) {
  // SDL keeps the error handler it finds and puts it back when it quits, while its
  // last requests may still fail: the handler it finds must be ours, not Xlib's exit().
  trapXErrors(foreignWindow);
  setSaverHints(session);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = std::string("no display to run on (") + SDL_GetError() + ")";
    return nullptr;
  }
  if (showsNothing(SDL_GetCurrentVideoDriver())) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    error = unreachableDisplay();
    return nullptr;
  }
  return std::unique_ptr<SdlVideo>(new SdlVideo(session));
}

SdlVideo::~SdlVideo() {
  // A lost connection is left as it is: closing it would wait for the server.
  if (!xServerAnswers()) return;
  settleXErrors();
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  SDL_Quit();
}

}  // namespace host::display
