/*
 * Gives each test a known keyboard state on an Xvfb server shared by the suite. The suite's set-up
 * points the environment at that server and at a private runtime folder before any lights code
 * runs. Each test then opens its own connection, apart from the backend's, turns the lights off
 * and removes an old state file, so that what it reads is what the server holds.
 */
#include "x11_fixture.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "program_run.h"

std::unique_ptr<dvtest::XvfbServer> X11Display::server_;
std::string X11Display::startError_;

// The lights code of this process and the programs it runs share the one private
// runtime folder, so that they meet each other's lock and state file and nobody else's.
void X11Display::SetUpTestSuite() {
  setenv("XDG_RUNTIME_DIR", dvtest::privateRuntimeDir().c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
  // No server is left behind here, and SetUp then skips the tests instead of failing them.
  if (!dvtest::XvfbServer::installed()) return;
  server_ = std::make_unique<dvtest::XvfbServer>(320, 200);
  if (server_->display().empty()) {
    // The reason is copied before the server object goes, for SetUp to report.
    startError_ = server_->error();
    server_.reset();
    return;
  }
  setenv("DISPLAY", server_->display().c_str(), 1);
}

void X11Display::TearDownTestSuite() {
  server_.reset();
}

void X11Display::SetUp() {
  if (!dvtest::XvfbServer::installed()) GTEST_SKIP() << "Xvfb is not installed";
  ASSERT_NE(server_, nullptr) << startError_;
  int event = 0, error = 0, reason = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
  display_ = XkbOpenDisplay(server_->display().c_str(), &event, &error, &major, &minor, &reason);
  ASSERT_NE(display_, nullptr);
  setStartState(false, false, false);
  std::filesystem::remove(stateFile());
}

void X11Display::TearDown() {
  // TearDown also runs after a SetUp that skipped or failed, when there may be no connection.
  if (display_ != nullptr) XCloseDisplay(display_);
}

unsigned X11Display::ledMask() {
  unsigned leds = 0;
  XkbGetIndicatorState(display_, XkbUseCoreKbd, &leds);
  return leds;
}

unsigned X11Display::lockedMods() {
  XkbStateRec state{};
  XkbGetState(display_, XkbUseCoreKbd, &state);
  return state.locked_mods;
}

bool X11Display::indicatorOn(const char* name) {
  int index = 0;
  Bool on = False;
  XkbGetNamedIndicator(display_, XInternAtom(display_, name, False), &index, &on, nullptr, nullptr);
  return on != False;
}

unsigned X11Display::numLockMask() {
  // The result is 0 when no modifier carries Num Lock; the fallback keeps the mask from being
  // empty.
  const unsigned mask = XkbKeysymToModifiers(display_, XK_Num_Lock);
  return mask != 0 ? mask : Mod2Mask;
}

void X11Display::setStartState(bool caps, bool num, bool scroll) {
  // Both modifiers are always affected, so one not asked for is unlocked: with caps alone, the
  // values hold only LockMask and Num Lock is cleared.
  const unsigned affect = LockMask | numLockMask();
  const unsigned values = (caps ? LockMask : 0) | (num ? numLockMask() : 0);
  XkbLockModifiers(display_, XkbUseCoreKbd, affect, values);
  XkbSetNamedIndicator(display_, XInternAtom(display_, "Scroll Lock", False), True,
                       scroll ? True : False, False, nullptr);
  // Xlib buffers requests; without this another connection could still see the old state.
  XSync(display_, False);
}

// The display's keyboard has files of its own, named by the server's number.
std::string X11Display::stateFile() {
  // Drops the leading colon, so ":7" gives dormivue-leds-x11-7.state.
  const std::string number = server_ ? server_->display().substr(1) : "none";
  return dvtest::privateRuntimeDir() + "/dormivue-leds-x11-" + number + ".state";
}

bool X11Display::stateFileExists() {
  return access(stateFile().c_str(), F_OK) == 0;
}
