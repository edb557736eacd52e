// A request of SDL's own that fails after the saver's window is gone (XScreenSaver
// destroys it as it stops the hack) must not reach Xlib's handler, which prints
// "X Error of failed request" and calls exit(1): the hack would end with a failure
// instead of by its signal. SDL puts back, as it quits, the handler it found.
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

#include "session/x11_connection.h"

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

// Once SDL has put its handler back, a connection of our own (the lights') still
// learns of its failed requests: exit 0 when it does, 1 when it is told all went well.
void failOnOwnConnectionAfterSdlQuit(const std::string& display) {
  setenv("DISPLAY", display.c_str(), 1);
  std::string error;
  auto video = host::display::SdlVideo::open(host::SessionKind::x11, 0, error);
  if (!video) std::exit(2);
  // As the saver's window looks for its target, a connection of ours while SDL runs.
  if (!host::x11::openDisplay(nullptr, error)) std::exit(3);
  video.reset();
  const host::x11::DisplayHandle own = host::x11::openDisplay(nullptr, error);
  if (!own) std::exit(4);
  XClearWindow(own.get(), goneWindow);
  std::exit(host::x11::syncClean(own.get()) ? 1 : 0);
}

TEST(SdlQuit, OurConnectionsOpenedAfterItStillCountTheirFailures) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  dvtest::XvfbServer server(320, 240);
  if (server.display().empty()) GTEST_SKIP() << server.error();
  EXPECT_EXIT(failOnOwnConnectionAfterSdlQuit(server.display()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
