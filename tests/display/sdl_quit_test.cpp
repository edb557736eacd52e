// A request of SDL's own that fails after the saver's window is gone (XScreenSaver
// destroys it as it stops the hack) must not reach Xlib's handler, which prints
// "X Error of failed request" and calls exit() before the keyboard lights are put back.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "display/sdl_video.h"
#include "xvfb_server.h"

// Xlib's macros (SDL's window information brings Xlib in) clash with the headers above.
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

namespace {

constexpr Window goneWindow = 0x3fffff;

// Stands for the last requests SDL makes as it quits, after the host's last sync: the
// one that fails is read by SDL's XCloseDisplay.
void failAsSdlQuits(const std::string& display) {
  setenv("DISPLAY", display.c_str(), 1);
  std::string error;
  auto video = host::display::SdlVideo::open(host::SessionKind::x11, 0, error);
  if (!video) std::exit(2);
  SDL_Window* window = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_HIDDEN);
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE) std::exit(3);
  XClearWindow(info.info.x11.display, goneWindow);
  SDL_DestroyWindow(window);
  video.reset();
  std::exit(0);
}

TEST(SdlQuit, AFailedRequestOfItsLastOnesLeavesTheProcessRunning) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  dvtest::XvfbServer server(320, 240);
  if (server.display().empty()) GTEST_SKIP() << server.error();
  EXPECT_EXIT(failAsSdlQuits(server.display()), ::testing::ExitedWithCode(0), "X error ignored");
}

}  // namespace
