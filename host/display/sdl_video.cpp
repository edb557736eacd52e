#include "display/sdl_video.h"

#include <SDL2/SDL.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "display/x_connection_watch.h"

namespace host::display {
namespace {

// 0 until the video is open: a signal arriving earlier is seen by the loop's flag test.
std::atomic<uint32_t> wakeType{0};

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

}  // namespace

std::unique_ptr<SdlVideo> SdlVideo::open(SessionKind session, std::string& error) {
  setSaverHints(session);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = std::string("no display to run on (") + SDL_GetError() + ")";
    return nullptr;
  }
  if (showsNothing(SDL_GetCurrentVideoDriver())) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    error = "no display to run on (set DISPLAY or WAYLAND_DISPLAY; headless: dormivue record)";
    return nullptr;
  }
  const uint32_t type = SDL_RegisterEvents(1);
  if (type == static_cast<uint32_t>(-1)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    error = "SDL has no user event left";
    return nullptr;
  }
  wakeType.store(type);
  return std::unique_ptr<SdlVideo>(new SdlVideo(session, type));
}

SdlVideo::~SdlVideo() {
  wakeType.store(0);
  // A lost connection is left as it is: closing it would wait for the server.
  if (xLoss() == XLoss::serverGone) return;
  settleXErrors();
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  SDL_Quit();
}

void wakePresentationLoop() {
  const uint32_t type = wakeType.load();
  if (type == 0) return;
  SDL_Event event{};
  event.type = type;
  SDL_PushEvent(&event);
}

}  // namespace host::display
