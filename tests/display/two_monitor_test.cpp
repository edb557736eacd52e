// A desktop of two monitors side by side on one X screen (as xrandr defines them, or as
// Xinerama joins Xephyr's two screens): the full-screen saver leaves neither showing the
// desktop, and input over the second stops it. SDL 2.26 reports such monitors as one
// display; its own display list is covered by the desktop area's tests.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "program_run.h"
#include "xvfb_server.h"

// Xlib's macros clash with the headers above: it comes last.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {

constexpr int monitorWidth = 640;
constexpr int monitorHeight = 480;
constexpr unsigned long desktopColour = 0x405060;

// Pels of the desktop's own colour in columns [left, right) of the shot.
int desktopPelsIn(const dvtest::Screenshot& shot, int left, int right) {
  int count = 0;
  for (int y = 0; y < shot.height; ++y) {
    for (int x = left; x < right; ++x) count += shot.at(x, y) == desktopColour;
  }
  return count;
}

class TwoMonitors : public ::testing::Test {
 protected:
  void SetUp() override {
    startServer();
    if (IsSkipped() || HasFatalFailure()) return;
    x_ = server_->connection();
    XSetWindowBackground(x_, DefaultRootWindow(x_), desktopColour);
    XClearWindow(x_, DefaultRootWindow(x_));
    XSync(x_, False);
  }

  // Two heads side by side on one X screen of 2 * monitorWidth.
  virtual void startServer() {
    server_ = std::make_unique<dvtest::XvfbServer>(2 * monitorWidth, monitorHeight);
    if (server_->display().empty()) GTEST_SKIP() << server_->error();
    const std::string display = "DISPLAY=" + server_->display() + " ";
    if (std::system("command -v xrandr >/dev/null") == 0) {
      const std::string half =
          std::to_string(monitorWidth) + "/160x" + std::to_string(monitorHeight) + "/120+";
      ASSERT_EQ(
          std::system(
              (display + "xrandr --setmonitor left " + half + "0+0 none >/dev/null 2>&1").c_str()),
          0);
      ASSERT_EQ(std::system((display + "xrandr --setmonitor right " + half +
                             std::to_string(monitorWidth) + "+0 none >/dev/null 2>&1")
                                .c_str()),
                0);
    }
  }

  pid_t startLedwink() {
    const std::string ledwink = std::string(DV_MODULE_DIR) + "/ledwink.so";
    return dvtest::startDormivue(folder_, {"run", ledwink, "--leds", "simulated"},
                                 {{"DISPLAY", server_->display()}, {"SDL_AUDIODRIVER", "dummy"}});
  }

  bool bothBlanked() {
    return dvtest::waitUntil([&] {
      const auto shot = dvtest::takeScreenshot(x_, DefaultRootWindow(x_));
      return shot.width == 2 * monitorWidth && desktopPelsIn(shot, 0, monitorWidth) == 0 &&
             desktopPelsIn(shot, monitorWidth, 2 * monitorWidth) == 0;
    });
  }

  // A window of the user's on the second head must not stay visible either.
  void blankBothThenMoveOnTheSecond() {
    ASSERT_TRUE(std::filesystem::exists(std::string(DV_MODULE_DIR) + "/ledwink.so"))
        << "ledwink is not built";
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(x_, &event, &error, &major, &minor)) GTEST_SKIP() << "no XTest";
    XMapWindow(x_, XCreateSimpleWindow(x_, DefaultRootWindow(x_), monitorWidth + 100, 100, 200, 200,
                                       0, 0, desktopColour));
    const int second = monitorWidth + monitorWidth / 2;
    XTestFakeMotionEvent(x_, 0, second, monitorHeight / 2, 0);
    XSync(x_, False);
    const pid_t running = startLedwink();
    const bool blanked = bothBlanked();
    if (blanked) {
      XTestFakeMotionEvent(x_, 0, second + 40, monitorHeight / 2 + 40, 0);
      XSync(x_, False);
    } else {
      kill(running, SIGTERM);
    }
    const auto finished = dvtest::waitDormivue(folder_, running, 30);
    EXPECT_TRUE(blanked) << finished.err;
    EXPECT_EQ(finished.exitCode, 0) << finished.err;
  }

  dvtest::ScratchFolder folder_;
  std::unique_ptr<dvtest::XvfbServer> server_;
  Display* x_ = nullptr;
};

// Xephyr's two screens joined by Xinerama, in a window on an Xvfb of the test's own:
// RandR reports one 640x480 output there, and SDL with it one display; only Xinerama
// knows the second head.
class XineramaHeads : public TwoMonitors {
 protected:
  // The nested server goes before its host.
  ~XineramaHeads() override { server_.reset(); }

  void startServer() override {
    if (!dvtest::XvfbServer::installed("Xephyr")) GTEST_SKIP() << "Xephyr is not installed";
    host_ = std::make_unique<dvtest::XvfbServer>(2 * monitorWidth + 100, monitorHeight + 100);
    ASSERT_FALSE(host_->display().empty()) << host_->error();
    const std::string screen = std::to_string(monitorWidth) + "x" + std::to_string(monitorHeight);
    server_ = std::make_unique<dvtest::XvfbServer>(
        dvtest::XvfbServer::Nested{host_->display()},
        std::vector<std::string>{"-screen", screen, "-screen", screen, "+xinerama"});
    ASSERT_FALSE(server_->display().empty()) << server_->error();
  }

  std::unique_ptr<dvtest::XvfbServer> host_;
};

TEST_F(XineramaHeads, BothAreBlankedAndInputOnTheSecondStopsTheSaver) {
  blankBothThenMoveOnTheSecond();
}

TEST_F(TwoMonitors, BothAreBlankedAndInputOnTheSecondStopsTheSaver) {
  blankBothThenMoveOnTheSecond();
}

}  // namespace
