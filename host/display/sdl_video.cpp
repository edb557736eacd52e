#include "display/sdl_video.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "display/stderr_capture.h"
#include "display/x_connection_watch.h"
#include "display/x_server_probe.h"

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
  // SDL drops a click that comes within a few milliseconds of the window taking the
  // focus; a click as the saver appears must stop it like any other.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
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

// What a library wrote as it failed (the server's reason for refusing us, once for
// each of SDL's attempts), as part of one line.
std::string asOneLine(const std::string& text) {
  std::vector<std::string> said;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = std::min(text.find('\n', start), text.size());
    std::string line = text.substr(start, end - start);
    start = end + 1;
    std::replace_if(
        line.begin(), line.end(), [](char c) { return c == '\r' || c == '\t'; }, ' ');
    line.erase(0, line.find_first_not_of(' '));
    line.erase(line.find_last_not_of(' ') + 1);
    if (!line.empty() && std::find(said.begin(), said.end(), line) == said.end()) {
      said.push_back(line);
    }
  }
  std::string joined;
  for (const std::string& line : said) joined += (joined.empty() ? "" : "; ") + line;
  return joined.empty() ? "" : " (" + joined + ")";
}

// A variable that is set but leads nowhere is not the same as none set, nor one that
// leads to a server that refuses us.
std::string unreachableDisplay(const std::string& libraryWords) {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') continue;
    if (std::strcmp(name, "DISPLAY") == 0 && xServerListens(value)) {
      return std::string("no display to run on: the X server at DISPLAY=") + value +
             " refused the connection" + asOneLine(libraryWords);
    }
    return std::string("no display to run on: nothing answers at ") + name + "=" + value +
           asOneLine(libraryWords);
  }
  return "no display to run on (set DISPLAY or WAYLAND_DISPLAY; headless: dormivue record)" +
         asOneLine(libraryWords);
}

}  // namespace

std::unique_ptr<SdlVideo> SdlVideo::open(SessionKind session, uint64_t foreignWindow,
                                         std::string& error) {
  // SDL keeps the error handler it finds and puts it back when it quits, while its
  // last requests may still fail: the handler it finds must be ours, not Xlib's exit().
  trapXErrors(foreignWindow);
  setSaverHints(session);
  // A server that refuses the connection says why on stderr, through the X library.
  std::string libraryWords;
  {
    StderrCapture capture;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      error = std::string("no display to run on (") + SDL_GetError() + ")";
      return nullptr;
    }
    if (showsNothing(SDL_GetCurrentVideoDriver())) libraryWords = capture.take();
  }
  if (showsNothing(SDL_GetCurrentVideoDriver())) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    error = unreachableDisplay(libraryWords);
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
