// dormivue run on a private Xvfb: what the modules draw reaches the screen, and every
// way out (input, signals, a failed start) ends the run cleanly.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "dormivue/inspect.h"
#include "dormivue/platform.h"
#include "journal_lines.h"
#include "program_run.h"
#include "xvfb_server.h"

// Xlib's macros (None, Bool, Status) clash with the headers above: it comes last.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace {

using dvtest::JournalLine;
using dvtest::Screenshot;

const std::string boxmover = std::string(DV_HOST_TEST_MODULE_DIR) + "/boxmover.so";

// The colour the platform gives an index, asked of the platform itself.
uint32_t rgbOfIndex(LONG index) {
  static std::map<LONG, uint32_t> known;
  if (auto it = known.find(index); it != known.end()) return it->second;
  dv::setScreenSize(1, 1);
  const HPS ps = dv::openScreenPresentationSpace();
  const RECTL pel{0, 0, 1, 1};
  WinFillRect(ps, &pel, index);
  dv::closeScreenPresentationSpace(ps);
  return known[index] = dv::readPixel(0, 0) & 0xFFFFFF;
}

// A pel the module drew that the screenshot shows: its colour there, where the screen
// before the run had another.
bool showsDrawnPel(const Screenshot& before, const Screenshot& shot, int x, int yUp, uint32_t rgb) {
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      const int px = x + dx;
      const int py = shot.height - 1 - (yUp + dy);
      if (px < 0 || py < 0 || px >= shot.width || py >= shot.height) continue;
      if (shot.at(px, py) == rgb && before.at(px, py) != rgb) return true;
    }
  }
  return false;
}

int drawnPelsShown(const std::vector<JournalLine>& journal, const Screenshot& before,
                   const Screenshot& shot) {
  int shown = 0;
  LONG colour = CLR_NEUTRAL;
  long atX = 0;
  long atY = 0;
  for (const JournalLine& line : journal) {
    const std::string& op = line.op();
    if (op == "GpiSetColor") colour = static_cast<LONG>(line.number("colour"));
    if (op == "GpiMove" || op == "GpiLine") {
      const long x = line.number("x");
      const long y = line.number("y");
      if (op == "GpiLine") {
        for (int step = 0; step <= 8; ++step) {
          shown += showsDrawnPel(before, shot, static_cast<int>(atX + (x - atX) * step / 8),
                                 static_cast<int>(atY + (y - atY) * step / 8), rgbOfIndex(colour));
        }
      }
      atX = x;
      atY = y;
    }
    if (op == "WinFillRect") {
      const uint32_t rgb = rgbOfIndex(static_cast<LONG>(line.number("colour")));
      for (long y = line.number("yBottom"); y < line.number("yTop"); y += 3) {
        for (long x = line.number("xLeft"); x < line.number("xRight"); x += 3) {
          shown += showsDrawnPel(before, shot, static_cast<int>(x), static_cast<int>(y), rgb);
        }
      }
    }
  }
  return shown;
}

// Every thread the run started ended before the process did.
void expectEveryThreadEnded(const std::vector<JournalLine>& journal) {
  std::set<std::string> started;
  std::set<std::string> ended;
  for (const JournalLine& line : journal) {
    if (line.op() == "DosCreateThread" && line.has("target"))
      started.insert(line.fields.at("target"));
    if (line.op() == "threadEnd") ended.insert(line.fields.at("tid"));
  }
  for (const std::string& tid : started) EXPECT_TRUE(ended.count(tid)) << "thread " << tid;
}

bool containsOp(const std::vector<JournalLine>& journal, const std::string& op) {
  for (const JournalLine& line : journal) {
    if (line.op() == op) return true;
  }
  return false;
}

constexpr unsigned long desktopColour = 0x405060;

class RunOnDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = std::make_unique<dvtest::XvfbServer>();
    if (server_->display().empty()) GTEST_SKIP() << "no Xvfb to run on";
    x_ = server_->connection();
    root_ = DefaultRootWindow(x_);
    // A desktop of its own colour, so that a module's black shows as drawing too.
    XSetWindowBackground(x_, root_, desktopColour);
    XClearWindow(x_, root_);
    XSync(x_, False);
    trace_ = std::string(DV_BINARY_DIR) + "/test-output/display-trace-" + std::to_string(getpid()) +
             ".jsonl";
    std::filesystem::create_directories(std::filesystem::path(trace_).parent_path());
    std::filesystem::remove(trace_);
  }

  std::vector<std::string> environment(std::vector<std::string> more = {}) const {
    more.push_back("DISPLAY=" + server_->display());
    more.push_back("SDL_AUDIODRIVER=dummy");
    return more;
  }

  dvtest::Running start(std::vector<std::string> args, std::vector<std::string> env = {}) {
    before_ = dvtest::takeScreenshot(x_, root_);
    args.insert(args.begin(), "run");
    args.push_back("--trace");
    args.push_back(trace_);
    return dvtest::startDormivue(args, environment(std::move(env)));
  }

  // The first frames are up once the screen shows something the module drew.
  bool waitForDrawing(Window window, const Screenshot& before) {
    return dvtest::waitUntil([&] {
      shot_ = dvtest::takeScreenshot(x_, window);
      return shot_.width == before.width && shot_.rgb != before.rgb;
    });
  }

  std::unique_ptr<dvtest::XvfbServer> server_;
  Display* x_ = nullptr;
  Window root_ = 0;
  std::string trace_;
  Screenshot before_;
  Screenshot shot_;
};

std::vector<std::string> modulesToShow() {
  std::vector<std::string> modules{boxmover};
  for (const char* name : {"tessmap", "bounce", "space", "ledwink"}) {
    const std::string file = std::string(DV_MODULE_DIR) + "/" + name + ".so";
    if (std::filesystem::exists(file)) modules.push_back(file);
  }
  return modules;
}

TEST_F(RunOnDisplay, EachModuleShowsItsFirstFrames) {
  for (const std::string& module : modulesToShow()) {
    SCOPED_TRACE(module);
    const auto running = start({module, "--seconds", "2"});
    // Screenshots all through the run: on a busy machine the first change seen may be
    // the window appearing, before the module has drawn.
    std::vector<Screenshot> shots;
    dvtest::waitUntil([&] {
      Screenshot shot = dvtest::takeScreenshot(x_, root_);
      if (shot.rgb != before_.rgb && shots.size() < 40) shots.push_back(std::move(shot));
      return !dvtest::processAlive(running.pid);
    });
    const auto finished = dvtest::waitFor(running);
    EXPECT_TRUE(finished.exited) << finished.errors;
    EXPECT_EQ(finished.status, 0) << finished.errors;
    ASSERT_FALSE(shots.empty());
    const auto journal = dvtest::readJournal(trace_);
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal.front().fields.at("width"), "1024");
    EXPECT_EQ(journal.front().fields.at("clock"), "real");
    int shown = 0;
    for (const Screenshot& shot : shots) shown += drawnPelsShown(journal, before_, shot);
    EXPECT_GT(shown, 0);
    expectEveryThreadEnded(journal);
  }
}

struct InputCase {
  const char* name;
  void (*send)(Display*);
};

const InputCase inputCases[] = {
    {"key",
     [](Display* x) {
       const KeyCode a = XKeysymToKeycode(x, XK_a);
       XTestFakeKeyEvent(x, a, True, 0);
       XTestFakeKeyEvent(x, a, False, 0);
     }},
    {"button",
     [](Display* x) {
       XTestFakeButtonEvent(x, 1, True, 0);
       XTestFakeButtonEvent(x, 1, False, 0);
     }},
    {"motion",
     [](Display* x) {
       XTestFakeMotionEvent(x, 0, 500, 400, 0);
       XTestFakeMotionEvent(x, 0, 530, 430, 0);
     }},
};

TEST_F(RunOnDisplay, InputStopsTheSaver) {
  int event = 0, error = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(x_, &event, &error, &major, &minor)) GTEST_SKIP() << "no XTest";
  for (const InputCase& input : inputCases) {
    SCOPED_TRACE(input.name);
    XTestFakeMotionEvent(x_, 0, 500, 400, 0);
    XSync(x_, False);
    const auto running = start({boxmover});
    ASSERT_TRUE(waitForDrawing(root_, before_));
    input.send(x_);
    XSync(x_, False);
    const auto finished = dvtest::waitFor(running);
    EXPECT_TRUE(finished.exited) << finished.errors;
    EXPECT_EQ(finished.status, 0) << finished.errors;
    const auto journal = dvtest::readJournal(trace_);
    EXPECT_TRUE(containsOp(journal, "WM_DESTROY"));
    expectEveryThreadEnded(journal);
  }
}

TEST_F(RunOnDisplay, StopSignalsEndTheRunCleanly) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    const auto running = start({boxmover, "--pacing"});
    ASSERT_TRUE(waitForDrawing(root_, before_));
    kill(running.pid, signal);
    const auto finished = dvtest::waitFor(running);
    // After the clean stop the program ends by the signal, as a hack should.
    EXPECT_EQ(finished.signal, signal) << finished.errors;
    EXPECT_EQ(finished.errors, "");
    const auto journal = dvtest::readJournal(trace_);
    EXPECT_TRUE(containsOp(journal, "WM_DESTROY"));
    expectEveryThreadEnded(journal);
  }
}

// A window of the test's own, as XScreenSaver would hand one to a hack.
class GivenWindow {
 public:
  static constexpr uint32_t background = 0x336699;
  explicit GivenWindow(Display* x) : x_(x) {
    window_ = XCreateSimpleWindow(x, DefaultRootWindow(x), 100, 100, 320, 240, 0, 0, background);
    XMapWindow(x, window_);
    XSync(x, False);
    dvtest::waitUntil([&] {
      XWindowAttributes a{};
      XGetWindowAttributes(x_, window_, &a);
      return a.map_state == IsViewable;
    });
    XClearWindow(x, window_);
    XSync(x, False);
  }
  ~GivenWindow() { destroy(); }
  void destroy() {
    if (window_ == 0) return;
    XDestroyWindow(x_, window_);
    XSync(x_, False);
    window_ = 0;
  }
  Window id() const { return window_; }

 private:
  Display* x_;
  Window window_;
};

TEST_F(RunOnDisplay, DrawsIntoTheWindowItIsGiven) {
  GivenWindow given(x_);
  char hex[32];
  std::snprintf(hex, sizeof hex, "0x%lx", given.id());
  struct HackCase {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> env;
  };
  const HackCase cases[] = {
      {"-window-id", {boxmover, "-window-id", hex}, {}},
      // XScreenSaver's settings window adds its preview window to a line that says -root.
      {"--root --window-id", {boxmover, "--root", "--window-id", hex}, {}},
      {"XSCREENSAVER_WINDOW", {boxmover}, {"XSCREENSAVER_WINDOW=" + std::to_string(given.id())}},
  };
  for (const HackCase& hack : cases) {
    SCOPED_TRACE(hack.name);
    XClearWindow(x_, given.id());
    XSync(x_, False);
    const Screenshot before = dvtest::takeScreenshot(x_, given.id());
    const auto running = start(hack.args, hack.env);
    ASSERT_TRUE(waitForDrawing(given.id(), before));
    kill(running.pid, SIGTERM);
    const auto finished = dvtest::waitFor(running);
    EXPECT_EQ(finished.signal, SIGTERM) << finished.errors;
    const auto journal = dvtest::readJournal(trace_);
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal.front().fields.at("width"), "320");
    EXPECT_EQ(journal.front().fields.at("height"), "240");
    EXPECT_GT(drawnPelsShown(journal, before, shot_), 0);
    // The window paints nothing itself: what was in it stays where the module has not drawn.
    const auto kept = std::count(shot_.rgb.begin(), shot_.rgb.end(), GivenWindow::background);
    EXPECT_GT(kept, static_cast<long>(shot_.rgb.size() / 2));
    expectEveryThreadEnded(journal);
  }
}

// XScreenSaver may destroy its window before the hack has ended; tessmap's pauses draw
// nothing, so there the window's destruction itself must be seen.
TEST_F(RunOnDisplay, AWindowTakenAwayEndsTheRunCleanly) {
  for (const std::string& module : modulesToShow()) {
    SCOPED_TRACE(module);
    GivenWindow given(x_);
    char hex[32];
    std::snprintf(hex, sizeof hex, "0x%lx", given.id());
    const Screenshot before = dvtest::takeScreenshot(x_, given.id());
    const auto running = start({module, "-window-id", hex, "--leds", "simulated"});
    ASSERT_TRUE(waitForDrawing(given.id(), before));
    given.destroy();
    const auto finished = dvtest::waitFor(running);
    EXPECT_TRUE(finished.exited) << finished.errors;
    EXPECT_EQ(finished.status, 0) << finished.errors;
    EXPECT_EQ(finished.errors, "");
    const auto journal = dvtest::readJournal(trace_);
    EXPECT_TRUE(containsOp(journal, "WM_DESTROY"));
    expectEveryThreadEnded(journal);
  }
}

TEST(RunWhenTheServerGoes, TheSaverStopsInOrderAndOneLineSaysWhy) {
  const std::string trace = std::string(DV_BINARY_DIR) + "/test-output/server-gone-trace-" +
                            std::to_string(getpid()) + ".jsonl";
  std::filesystem::create_directories(std::filesystem::path(trace).parent_path());
  for (const std::string& module : modulesToShow()) {
    SCOPED_TRACE(module);
    auto server = std::make_unique<dvtest::XvfbServer>();
    if (server->display().empty()) GTEST_SKIP() << "no Xvfb to run on";
    char runtime[] = "/tmp/dormivue-runtime-XXXXXX";
    ASSERT_NE(mkdtemp(runtime), nullptr);
    Display* x = server->connection();
    XSetWindowBackground(x, DefaultRootWindow(x), desktopColour);
    XClearWindow(x, DefaultRootWindow(x));
    XSync(x, False);
    const Screenshot before = dvtest::takeScreenshot(x, DefaultRootWindow(x));
    // Real lights for ledwink: its drawing thread talks to the server too.
    const auto running = dvtest::startDormivue(
        {"run", module, "--window", "320x240", "--leds", "x11", "--trace", trace},
        {"DISPLAY=" + server->display(), "SDL_AUDIODRIVER=dummy",
         std::string("XDG_RUNTIME_DIR=") + runtime});
    ASSERT_TRUE(dvtest::waitUntil([&] {
      const Screenshot shot = dvtest::takeScreenshot(x, DefaultRootWindow(x));
      return shot.width == before.width && shot.rgb != before.rgb;
    }));
    server.reset();
    const auto finished = dvtest::waitFor(running);
    std::filesystem::remove_all(runtime);
    EXPECT_TRUE(finished.exited) << finished.errors;
    EXPECT_NE(finished.status, 0);
    EXPECT_EQ(finished.errors, "dormivue: the X server went away; the saver was stopped\n");
    const auto journal = dvtest::readJournal(trace);
    EXPECT_TRUE(containsOp(journal, "WM_DESTROY"));
    expectEveryThreadEnded(journal);
  }
}

TEST_F(RunOnDisplay, FailedStartExitsWithAMessage) {
  struct FailCase {
    const char* name;
    std::string env;
  };
  const FailCase cases[] = {
      {"window creation fails", "DORMIVUE_INJECT_FAULT=windowCreate"},
      {"module refuses", "BOXMOVER_FAIL_START=1"},
  };
  for (const FailCase& fail : cases) {
    SCOPED_TRACE(fail.name);
    const auto running = start({boxmover}, {"DORMIVUE_TEST=1", fail.env});
    const auto finished = dvtest::waitFor(running);
    EXPECT_TRUE(finished.exited);
    EXPECT_NE(finished.status, 0);
    EXPECT_NE(finished.errors.find("did not start"), std::string::npos) << finished.errors;
    expectEveryThreadEnded(dvtest::readJournal(trace_));
    Window rootReturn = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    XQueryTree(x_, root_, &rootReturn, &parent, &children, &count);
    if (children != nullptr) XFree(children);
    EXPECT_EQ(count, 0u) << "a window was left behind";
  }
}

TEST_F(RunOnDisplay, RefusesWhatItCannotServe) {
  struct BadCase {
    std::vector<std::string> args;
    std::vector<std::string> env;
    const char* says;
  };
  const BadCase cases[] = {
      {{boxmover, "--window", "8x8"}, {}, "cannot serve"},
      {{boxmover, "--window", "wide"}, {}, "--window wants"},
      {{boxmover, "-window-id", "0xZZ"}, {}, "window identifier"},
      {{boxmover}, {"XSCREENSAVER_WINDOW=junk"}, "XSCREENSAVER_WINDOW"},
      {{"no-such-module", "--seconds", "1"}, {}, "no-such-module"},
  };
  for (const BadCase& bad : cases) {
    SCOPED_TRACE(bad.says);
    const auto finished = dvtest::waitFor(start(bad.args, bad.env));
    EXPECT_TRUE(finished.exited);
    EXPECT_NE(finished.status, 0);
    EXPECT_NE(finished.errors.find(bad.says), std::string::npos) << finished.errors;
  }
}

// SDL would fall back to a driver that shows nothing; the user must hear of it.
TEST(RunWithoutDisplay, SaysThereIsNoDisplay) {
  const auto finished = dvtest::waitFor(
      dvtest::startDormivue({"run", boxmover, "--seconds", "1"},
                            {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_AUDIODRIVER=dummy"}));
  EXPECT_TRUE(finished.exited);
  EXPECT_EQ(finished.status, 1);
  EXPECT_NE(finished.errors.find("no display to run on"), std::string::npos) << finished.errors;
}

}  // namespace
