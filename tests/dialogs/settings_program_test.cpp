// The `dormivue settings` program as a user starts it: on an Xvfb of the test's own,
// where a stop signal closes it, and on a headless weston through GTK's Wayland backend.
#include <signal.h>

#include <gtest/gtest.h>

#include "changed_box.h"
#include "dormivue/host/picture.h"
#include "program_run.h"
#include "saver_process.h"
#include "weston_server.h"
#include "x_typist.h"
#include "xvfb_server.h"

// Last: Xlib's macros would otherwise rename names in the headers above.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

constexpr const char* title = "Dormivue settings";
constexpr int previewWidth = 320, previewHeight = 240;

// GTK leaves the user's session bus and settings alone.
std::map<std::string, std::string> gtkEnvironment() {
  return {{"NO_AT_BRIDGE", "1"}, {"GSETTINGS_BACKEND", "memory"}, {"SDL_AUDIODRIVER", "dummy"}};
}

class SettingsOnX : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = new dvtest::XvfbServer(1024, 768); }
  static void TearDownTestSuite() { delete server_; }
  void SetUp() override { ASSERT_FALSE(server_->display().empty()) << server_->error(); }

  pid_t start() {
    auto env = gtkEnvironment();
    env["DISPLAY"] = server_->display();
    env["WAYLAND_DISPLAY"] = "";
    return dvtest::startDormivue(folder_, {"settings"}, env);
  }
  // The window's own, once it is on the screen; 0 when the program ended first.
  unsigned long waitForWindow(pid_t running, const std::string& name) {
    unsigned long window = 0;
    dvtest::waitUntil([&] {
      window = dvtest::findWindowNamed(server_->connection(), name);
      return window != 0 || !dvtest::processAlive(running);
    });
    return window;
  }

  // The title of the module the window lists first, as `dormivue list` shows it (both go
  // by file name): whichever modules the build has.
  std::string firstModuleTitle() {
    const std::vector<std::string> listed =
        dvtest::lines(dvtest::runDormivue(folder_, {"list"}).out);
    if (listed.empty()) return "";
    const size_t open = listed[0].find('"');
    const size_t close = listed[0].find('"', open + 1);
    return close == std::string::npos ? "" : listed[0].substr(open + 1, close - open - 1);
  }

  static inline dvtest::XvfbServer* server_ = nullptr;
  dvtest::ScratchFolder folder_;
};

TEST_F(SettingsOnX, EachStopSignalClosesTheWindowAndEndsTheProgram) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    const pid_t running = start();
    ASSERT_NE(waitForWindow(running, title), 0u);
    kill(running, signal);
    const dvtest::ProgramResult finished = dvtest::waitDormivue(folder_, running, 60);
    EXPECT_EQ(finished.exitCode, 128 + signal) << finished.err;
    // Nothing went wrong on the way (a sanitizer's own summary may stand there).
    EXPECT_EQ(finished.err.find("dormivue:"), std::string::npos) << finished.err;
    dvtest::waitUntil([&] { return dvtest::findWindowNamed(server_->connection(), title) == 0; });
  }
}

// Both end with the window on a stop signal: what a button of the window opens (its
// mnemonic typed with Alt) and shows as a window of that name.
TEST_F(SettingsOnX, AStopSignalAlsoEndsWhatTheWindowOpened) {
  struct Case {
    unsigned long mnemonic;
    std::string opens;
  };
  const std::string first = firstModuleTitle();
  ASSERT_NE(first, "");
  for (const Case& c : {Case{XK_c, first + " configuration"},  // the first module's dialog
                        Case{XK_f, "Dormivue"}}) {             // `dormivue run`'s window
    SCOPED_TRACE(c.opens);
    const pid_t running = start();
    const unsigned long window = waitForWindow(running, title);
    ASSERT_NE(window, 0u);
    dvtest::Typist typist(server_->display());
    typist.focus(window);
    typist.chord(XK_Alt_L, c.mnemonic);
    ASSERT_NE(waitForWindow(running, c.opens), 0u);
    kill(running, SIGTERM);
    const dvtest::ProgramResult finished = dvtest::waitDormivue(folder_, running, 60);
    EXPECT_EQ(finished.exitCode, 128 + SIGTERM) << finished.err;
    // A full-screen preview has ended too: its window went with its connection.
    EXPECT_TRUE(dvtest::waitUntil(
        [&] { return dvtest::findWindowNamed(server_->connection(), c.opens) == 0; }));
  }
}

// However the program ends, the full-screen preview it runs ends with it.
TEST_F(SettingsOnX, AFullScreenPreviewEndsWithTheProgramKilled) {
  const pid_t running = start();
  const unsigned long window = waitForWindow(running, title);
  ASSERT_NE(window, 0u);
  dvtest::Typist typist(server_->display());
  typist.focus(window);
  typist.chord(XK_Alt_L, XK_f);
  ASSERT_NE(waitForWindow(running, "Dormivue"), 0u);
  const pid_t preview = dvtest::saverOf(running);
  ASSERT_NE(preview, 0);
  kill(running, SIGKILL);
  EXPECT_EQ(dvtest::waitDormivue(folder_, running, 60).signal, SIGKILL);
  const bool ended = dvtest::waitUntil([&] { return !dvtest::processRuns(preview); });
  if (!ended) kill(preview, SIGKILL);
  EXPECT_TRUE(ended) << "the full-screen preview outlived the settings program";
}

TEST(SettingsOnAnXServerThatGoes, SaysSoInOneLineAndEndsWithStatus1) {
  dvtest::XvfbServer xvfb(1024, 768);
  ASSERT_FALSE(xvfb.display().empty()) << xvfb.error();
  dvtest::ScratchFolder folder;
  auto env = gtkEnvironment();
  env["DISPLAY"] = xvfb.display();
  env["WAYLAND_DISPLAY"] = "";
  const pid_t running = dvtest::startDormivue(folder, {"settings"}, env);
  ASSERT_TRUE(dvtest::waitUntil([&] {
    return dvtest::findWindowNamed(xvfb.connection(), title) != 0 || !dvtest::processAlive(running);
  }));
  xvfb.end();
  const dvtest::ProgramResult finished = dvtest::waitDormivue(folder, running, 60);
  EXPECT_EQ(finished.exitCode, 1);
  EXPECT_EQ(finished.err,
            "dormivue: the X server " + xvfb.display() + " went away while the window was open\n");
}

TEST(SettingsWithoutDisplay, SaysSoInOneLine) {
  dvtest::ScratchFolder folder;
  auto env = gtkEnvironment();
  env["DISPLAY"] = "";
  env["WAYLAND_DISPLAY"] = "";
  const dvtest::ProgramResult result = dvtest::runDormivue(folder, {"settings"}, env);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(dvtest::lines(result.err).size(), 1u) << result.err;
  EXPECT_EQ(result.err.rfind("dormivue: no display for the settings window (", 0), 0u)
      << result.err;
}

TEST(SettingsOnWayland, TheWindowOpensAndThePreviewDraws) {
  dvtest::WestonServer weston(1024, 768);
  if (weston.socket().empty()) GTEST_SKIP() << "no weston to run on";
  dvtest::ScratchFolder folder;
  const auto shell = weston.screenshot();
  ASSERT_TRUE(shell);
  auto env = weston.clientEnvironment();
  for (const auto& [name, value] : gtkEnvironment()) env[name] = value;
  env["GDK_BACKEND"] = "wayland";
  const pid_t running = dvtest::startDormivue(folder, {"settings"}, env);
  // The window appears...
  std::optional<dv::Picture> before;
  EXPECT_TRUE(dvtest::waitUntil([&] {
    before = weston.screenshot();
    return (before && before->rgb != shell->rgb) || !dvtest::processAlive(running);
  }));
  // ...and then only the preview changes (the compositor may first animate the new
  // window as a whole).
  dvtest::ChangedBox changed{0, 0, 0, 0};
  EXPECT_TRUE(dvtest::waitUntil([&] {
    const auto now = weston.screenshot();
    if (!now || !before || now->width != before->width) return !dvtest::processAlive(running);
    changed = dvtest::changedBox(*before, *now);
    before = now;
    return (!changed.empty() && changed.width() <= previewWidth &&
            changed.height() <= previewHeight) ||
           !dvtest::processAlive(running);
  }));
  EXPECT_TRUE(dvtest::processAlive(running));
  EXPECT_FALSE(changed.empty());
  kill(running, SIGTERM);
  const dvtest::ProgramResult finished = dvtest::waitDormivue(folder, running, 60);
  EXPECT_EQ(finished.exitCode, 128 + SIGTERM) << finished.err;
}

}  // namespace
