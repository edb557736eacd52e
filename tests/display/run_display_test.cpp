// dormivue run on a private Xvfb: what the modules draw reaches the screen, and every
// way out (input, signals, a failed start) ends the run cleanly.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <thread>

#include "built_modules.h"
#include "dormivue/host/screen.h"
#include "dormivue/inspect.h"
#include "dormivue/platform.h"
#include "fake_input.h"
#include "journal_reader.h"
#include "program_run.h"
#include "refusing_x_server.h"
#include "x_server_proxy.h"
#include "xvfb_server.h"

// Xlib's macros (None, Bool, Status) clash with the headers above: it comes last.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace {

using JournalLine = JournalEntry;
using dvtest::Screenshot;

const std::string boxmover = dvtest::boxmoverPath();

uint32_t rgbOfIndex(LONG index) {
  return dv::defaultColourOf(index).value_or(0);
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

// Centres 3 pels apart whose neighbourhoods cover [first, end) to its last pel: a box
// that lies under another window may show only its edge.
template <class Visit>
void eachSample(long long first, long long end, Visit visit) {
  if (end <= first) return;
  for (long long next = first + 1;; next += 3) {
    const long long centre = std::max(first, std::min(next, end - 2));
    visit(centre);
    if (centre + 2 >= end) return;
  }
}

int drawnPelsShown(const std::vector<JournalLine>& journal, const Screenshot& before,
                   const Screenshot& shot) {
  int shown = 0;
  LONG colour = CLR_NEUTRAL;
  long long atX = 0;
  long long atY = 0;
  for (const JournalLine& line : journal) {
    const std::string& op = line.op();
    if (op == "GpiSetColor") colour = static_cast<LONG>(line.number("colour"));
    if (op == "GpiMove" || op == "GpiLine") {
      const long long x = line.number("x");
      const long long y = line.number("y");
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
      eachSample(line.number("yBottom"), line.number("yTop"), [&](long long y) {
        eachSample(line.number("xLeft"), line.number("xRight"), [&](long long x) {
          shown += showsDrawnPel(before, shot, static_cast<int>(x), static_cast<int>(y), rgb);
        });
      });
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

// The windows the test made itself; any other child of the root is a program's.
std::set<Window> ownWindows;

class RunOnDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = std::make_unique<dvtest::XvfbServer>(1024, 768, serverOptions());
    if (server_->display().empty()) GTEST_SKIP() << server_->error();
    x_ = server_->connection();
    root_ = DefaultRootWindow(x_);
    // A desktop of its own colour, so that a module's black shows as drawing too.
    XSetWindowBackground(x_, root_, desktopColour);
    XClearWindow(x_, root_);
    XSync(x_, False);
    trace_ = folder_.file("trace.jsonl");
  }

  // Each run gets a fresh journal; the profile and runtime folder stay the test's own.
  pid_t start(std::vector<std::string> args, std::map<std::string, std::string> env = {}) {
    std::filesystem::remove(trace_);
    before_ = dvtest::takeScreenshot(x_, root_);
    args.insert(args.begin(), "run");
    args.push_back("--trace");
    args.push_back(trace_);
    env.emplace("DISPLAY", server_->display());
    env.emplace("SDL_AUDIODRIVER", "dummy");
    return dvtest::startDormivue(folder_, args, env);
  }

  virtual std::vector<std::string> serverOptions() const { return {}; }

  dvtest::ProgramResult finish(pid_t pid) {
    dvtest::ProgramResult finished = dvtest::waitDormivue(folder_, pid);
    waitForProgramWindowsGone();
    return finished;
  }

  // The server takes an ended program's windows away when it reads the closed
  // connection, which may come after the test has seen the program end: the next run's
  // first screenshot must not show them, nor their going pass for that run's drawing.
  void waitForProgramWindowsGone() {
    dvtest::waitUntil([&] {
      Window rootReturn = 0, parent = 0;
      Window* children = nullptr;
      unsigned count = 0;
      XQueryTree(x_, root_, &rootReturn, &parent, &children, &count);
      const bool onlyOwn =
          std::all_of(children, children + count, [](Window w) { return ownWindows.count(w); });
      if (children != nullptr) XFree(children);
      return onlyOwn;
    });
  }

  // What the run has journalled so far (under a temporary name until the run ends).
  std::vector<JournalLine> journalSoFar() const {
    const std::string file = dvtest::unfinishedFile(folder_, "trace.jsonl");
    return file.empty() ? std::vector<JournalLine>{} : readJournalSoFar(file);
  }

  // The first frames are up once the screen shows something the module drew.
  bool waitForDrawing(Window window, const Screenshot& before) {
    return dvtest::waitUntil([&] {
      shot_ = dvtest::takeScreenshot(x_, window);
      return shot_.width == before.width && shot_.rgb != before.rgb;
    });
  }

  // Runs the program until `shown` shows its drawing, then stops it with SIGTERM; false
  // when nothing was drawn. `before` is the window as it was before the start.
  bool drawThenTerminate(const std::vector<std::string>& args,
                         const std::map<std::string, std::string>& env, Window shown,
                         Screenshot& before, dvtest::ProgramResult& finished) {
    before = dvtest::takeScreenshot(x_, shown);
    const pid_t running = start(args, env);
    const bool drawn = waitForDrawing(shown, before);
    kill(running, SIGTERM);
    finished = finish(running);
    return drawn;
  }

  dvtest::ScratchFolder folder_;
  std::unique_ptr<dvtest::XvfbServer> server_;
  Display* x_ = nullptr;
  Window root_ = 0;
  std::string trace_;
  Screenshot before_;
  Screenshot shot_;
};

std::vector<std::string> modulesToShow() {
  std::vector<std::string> modules{boxmover};
  for (const host::BuiltModule& built : host::builtModules) {
    const std::string file = std::string(DV_MODULE_DIR) + "/" + built.name + ".so";
    if (std::filesystem::exists(file)) modules.push_back(file);
  }
  return modules;
}

// The run goes on until the screen shows what the journal says the module drew, however
// long a loaded machine takes for it; then a stop signal ends it.
TEST_F(RunOnDisplay, EachModuleShowsItsFirstFrames) {
  for (const std::string& module : modulesToShow()) {
    SCOPED_TRACE(module);
    const pid_t pid = start({module});
    // The first change seen may be the window appearing, before the module has drawn,
    // and the journal reaches its file later than the pels reach the screen: every
    // screenshot is kept until the journal accounts for one.
    std::vector<Screenshot> shots;
    const bool shown = dvtest::waitUntil([&] {
      Screenshot shot = dvtest::takeScreenshot(x_, root_);
      if (shot.rgb != before_.rgb) shots.push_back(std::move(shot));
      const std::vector<JournalLine> journal = journalSoFar();
      for (const Screenshot& seen : shots) {
        if (drawnPelsShown(journal, before_, seen) > 0) return true;
      }
      if (shots.size() > 20) shots.erase(shots.begin() + 1);  // the first and the latest
      return !dvtest::processAlive(pid);
    });
    kill(pid, SIGTERM);
    const auto finished = finish(pid);
    EXPECT_TRUE(shown) << "the screen never showed what the module drew";
    EXPECT_EQ(finished.signal, SIGTERM) << finished.err;
    const auto journal = readJournal(trace_);
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal.front().fields.at("width"), "1024");
    EXPECT_EQ(journal.front().fields.at("clock"), "real");
    expectEveryThreadEnded(journal);
  }
}

// The drawing calls of a journal with their arguments, without their times: what two runs
// that drew the same have in common.
std::vector<std::map<std::string, std::string>> drawingOf(const std::vector<JournalLine>& journal) {
  static const std::set<std::string> drawing{"GpiSetColor", "GpiMove", "GpiLine", "WinFillRect"};
  std::vector<std::map<std::string, std::string>> calls;
  for (const JournalLine& line : journal) {
    if (!drawing.count(line.op())) continue;
    std::map<std::string, std::string> call = line.fields;
    call.erase("t");
    calls.push_back(std::move(call));
  }
  return calls;
}

// What the screen showed lies under bounce's trail the right way up: a band of another
// colour along the top of the desktop shows along the top of the saver's window.
TEST_F(RunOnDisplay, TheScreenUnderTheWindowLiesUnderBounceTheRightWayUp) {
  const std::string bounce = std::string(DV_MODULE_DIR) + "/bounce.so";
  constexpr unsigned long topColour = 0xA0B0C0;
  constexpr int topRows = 100;
  GC gc = XCreateGC(x_, root_, 0, nullptr);
  XSetForeground(x_, gc, topColour);
  XFillRectangle(x_, root_, gc, 0, 0, 1024, topRows);
  XFreeGC(x_, gc);
  XSync(x_, False);
  const pid_t pid = start({bounce, "--seconds", "120"});
  const auto share = [](const Screenshot& shot, uint32_t colour, int from, int to) {
    const auto first = shot.rgb.begin() + static_cast<ptrdiff_t>(from) * shot.width;
    const auto last = shot.rgb.begin() + static_cast<ptrdiff_t>(to) * shot.width;
    return static_cast<double>(std::count(first, last, colour)) / static_cast<double>(last - first);
  };
  // The trail shows that the window is up; most of it is still the desktop.
  const bool shown = dvtest::waitUntil([&] {
    const Screenshot shot = dvtest::takeScreenshot(x_, root_);
    if (shot.height != before_.height || shot.rgb == before_.rgb) return !dvtest::processAlive(pid);
    return (share(shot, topColour, 0, topRows) >= 0.5 &&
            share(shot, desktopColour, topRows, shot.height) >= 0.5) ||
           !dvtest::processAlive(pid);
  });
  ASSERT_TRUE(dvtest::processAlive(pid));
  kill(pid, SIGTERM);
  const auto finished = finish(pid);
  EXPECT_TRUE(shown) << "the window never showed the desktop the right way up under the trail";
  EXPECT_EQ(finished.signal, SIGTERM) << finished.err;
  const auto journal = readJournal(trace_);
  ASSERT_FALSE(journal.empty());
  EXPECT_EQ(journal.front().text("desktop"), "screen");
}

// The modules pick their figures at random from the clock: with --start-time two runs
// draw the same, however long each took to start; another start time draws others.
TEST_F(RunOnDisplay, TheSameStartTimeDrawsTheSameFigures) {
  for (const char* name : {"bounce", "space"}) {
    const std::string module = std::string(DV_MODULE_DIR) + "/" + name + ".so";
    SCOPED_TRACE(name);
    std::vector<std::vector<std::map<std::string, std::string>>> runs;
    for (const char* startTime : {"4242", "4242", "9999"}) {
      const pid_t pid = start({module, "--seconds", "1", "--start-time", startTime});
      const auto finished = finish(pid);
      ASSERT_EQ(finished.exitCode, 0) << finished.err;
      const auto journal = readJournal(trace_);
      ASSERT_FALSE(journal.empty());
      EXPECT_EQ(journal.front().fields.at("start"), startTime);
      runs.push_back(drawingOf(journal));
    }
    // Real time: each run drew as many frames as its second allowed.
    const size_t common = std::min({runs[0].size(), runs[1].size(), runs[2].size()});
    ASSERT_GE(common, 10u);
    runs[0].resize(common);
    runs[1].resize(common);
    runs[2].resize(common);
    EXPECT_TRUE(runs[0] == runs[1]);
    EXPECT_FALSE(runs[0] == runs[2]);
  }
}

// A screen that changed faster than the refresh and then stood still is looked at
// only while it changes: the one change after the pause must still reach the window.
TEST_F(RunOnDisplay, AChangeAfterAFastBurstAndAPauseIsShown) {
  const pid_t pid = start({boxmover}, {{"BOXMOVER_BURST", "1"}});
  const bool shown = dvtest::waitUntil([&] {
    const Screenshot shot = dvtest::takeScreenshot(x_, root_);
    return (shot.width == 1024 && shot.at(512, 384) == 0xFFFFFF) || !dvtest::processAlive(pid);
  });
  kill(pid, SIGTERM);
  const auto finished = finish(pid);
  EXPECT_TRUE(shown) << "the white mark drawn after the pause never reached the screen";
  EXPECT_EQ(finished.signal, SIGTERM) << finished.err;
}

// The window is repainted where another window lay over it, although the screen stood
// still meanwhile: what the window lost is sent again, not only what the screen changed.
TEST_F(RunOnDisplay, AnUncoveredPartIsPaintedAgainOnAStillScreen) {
  const pid_t pid = start({boxmover}, {{"BOXMOVER_BURST", "1"}});
  const bool marked = dvtest::waitUntil([&] {
    shot_ = dvtest::takeScreenshot(x_, root_);
    return (shot_.width == 1024 && shot_.at(512, 384) == 0xFFFFFF) || !dvtest::processAlive(pid);
  });
  const uint32_t shownBefore = shot_.at(100, 100);
  // Away from the pointer in the middle, so that no crossing of it counts as input.
  constexpr uint32_t coverColour = 0xFF00FF;
  const Window cover = XCreateSimpleWindow(x_, root_, 0, 0, 300, 300, 0, 0, coverColour);
  XMapRaised(x_, cover);
  XSync(x_, False);
  const bool covered = dvtest::waitUntil(
      [&] { return dvtest::takeScreenshot(x_, root_).at(100, 100) == coverColour; });
  XDestroyWindow(x_, cover);
  XSync(x_, False);
  const bool repainted = dvtest::waitUntil([&] {
    return dvtest::takeScreenshot(x_, root_).at(100, 100) == shownBefore ||
           !dvtest::processAlive(pid);
  });
  kill(pid, SIGTERM);
  const auto finished = finish(pid);
  ASSERT_TRUE(marked && covered);
  EXPECT_TRUE(repainted) << "the uncovered part kept the other window's pels";
  EXPECT_EQ(finished.signal, SIGTERM) << finished.err;
}

TEST_F(RunOnDisplay, InputStopsTheSaver) {
  int event = 0, error = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(x_, &event, &error, &major, &minor)) GTEST_SKIP() << "no XTest";
  for (const dvtest::FakeInput& input : dvtest::fakeInputs) {
    SCOPED_TRACE(input.name);
    XTestFakeMotionEvent(x_, 0, 500, 400, 0);
    XSync(x_, False);
    const pid_t running = start({boxmover});
    ASSERT_TRUE(waitForDrawing(root_, before_));
    input.send(x_);
    XSync(x_, False);
    const auto finished = finish(running);
    EXPECT_EQ(finished.exitCode, 0) << finished.err;
    const auto journal = readJournal(trace_);
    EXPECT_TRUE(containsOp(journal, "WM_DESTROY"));
    expectEveryThreadEnded(journal);
  }
}

TEST_F(RunOnDisplay, StopSignalsEndTheRunCleanly) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    const pid_t running = start({boxmover, "--pacing"});
    ASSERT_TRUE(waitForDrawing(root_, before_));
    kill(running, signal);
    const auto finished = finish(running);
    // After the clean stop the program ends by the signal, as a hack should.
    EXPECT_EQ(finished.signal, signal) << finished.err;
    const auto journal = readJournal(trace_);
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
    ownWindows.insert(window_);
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
    ownWindows.erase(window_);
    window_ = 0;
  }
  Window id() const { return window_; }
  // The id as a hack's command line spells it.
  std::string hex() const {
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", window_);
    return text;
  }

 private:
  Display* x_;
  Window window_;
};

TEST_F(RunOnDisplay, DrawsIntoTheWindowItIsGiven) {
  GivenWindow given(x_);
  const std::string hex = given.hex();
  struct HackCase {
    const char* name;
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
  };
  const HackCase cases[] = {
      {"-window-id", {boxmover, "-window-id", hex}, {}},
      // XScreenSaver's settings window adds its preview window to a line that says -root.
      {"--root --window-id", {boxmover, "--root", "--window-id", hex}, {}},
      {"XSCREENSAVER_WINDOW", {boxmover}, {{"XSCREENSAVER_WINDOW", std::to_string(given.id())}}},
  };
  for (const HackCase& hack : cases) {
    SCOPED_TRACE(hack.name);
    XClearWindow(x_, given.id());
    XSync(x_, False);
    Screenshot before;
    dvtest::ProgramResult finished;
    ASSERT_TRUE(drawThenTerminate(hack.args, hack.env, given.id(), before, finished));
    EXPECT_EQ(finished.signal, SIGTERM) << finished.err;
    const auto journal = readJournal(trace_);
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

// A window another program gives the saver keeps nothing of what was drawn into it
// (XScreenSaver's preview pane has no background to paint), nor does the root: where
// another window lay, the target shows the module again, although the screen stood
// still meanwhile, and not that window's pels. (Screenshots are of the root: the
// server gives no pels of a window where another covers it.)
TEST_F(RunOnDisplay, AGivenWindowIsPaintedAgainWhereAnotherWindowLay) {
  GivenWindow given(x_);
  const std::string ledwink = std::string(DV_MODULE_DIR) + "/ledwink.so";
  struct TargetCase {
    const char* name;
    std::vector<std::string> args;
    int middleX, middleY;  // on the root
    uint32_t middle;       // what the module's last change leaves there
    bool bare;             // the given window without a background of its own
  };
  // Ledwink's black is known to be shown already, and is sent again all the same.
  const TargetCase cases[] = {
      {"ledwink -window-id",
       {ledwink, "--leds", "simulated", "-window-id", given.hex()},
       100 + 160,
       100 + 120,
       0x000000,
       true},
      {"-window-id", {boxmover, "-window-id", given.hex()}, 100 + 160, 100 + 120, 0xFFFFFF, true},
      {"-root", {boxmover, "-root"}, 512, 384, 0xFFFFFF, false},
  };
  for (const TargetCase& target : cases) {
    SCOPED_TRACE(target.name);
    XSetWindowBackground(x_, given.id(), GivenWindow::background);
    XClearWindow(x_, given.id());
    // None: the server leaves uncovered pels as they are.
    if (target.bare) XSetWindowBackgroundPixmap(x_, given.id(), 0);
    XSync(x_, False);
    const pid_t pid = start(target.args, {{"BOXMOVER_BURST", "1"}});
    Screenshot still;
    const bool marked = dvtest::waitUntil([&] {
      still = dvtest::takeScreenshot(x_, root_);
      return still.at(target.middleX, target.middleY) == target.middle ||
             !dvtest::processAlive(pid);
    });
    // Over the middle of both targets and the edges of the given window.
    constexpr uint32_t coverColour = 0xFF00FF;
    const Window cover = XCreateSimpleWindow(x_, root_, 150, 150, 400, 300, 0, 0, coverColour);
    XMapRaised(x_, cover);
    XSync(x_, False);
    const bool covered = dvtest::waitUntil([&] {
      return dvtest::takeScreenshot(x_, root_).at(target.middleX, target.middleY) == coverColour;
    });
    XDestroyWindow(x_, cover);
    XSync(x_, False);
    Screenshot after;
    const bool repainted = dvtest::waitUntil([&] {
      after = dvtest::takeScreenshot(x_, root_);
      return after.rgb == still.rgb || !dvtest::processAlive(pid);
    });
    kill(pid, SIGTERM);
    const auto finished = finish(pid);
    ASSERT_TRUE(marked && covered) << finished.err;
    EXPECT_TRUE(repainted) << std::count(after.rgb.begin(), after.rgb.end(), coverColour)
                           << " pels still show the window that lay there";
    EXPECT_EQ(finished.signal, SIGTERM) << finished.err;
  }
}

// A server that shares no memory with its clients (a remote one, say) is sent the
// pels in the requests themselves; every kind of target still shows the drawing.
class RunOnDisplayWithoutSharedMemory : public RunOnDisplay {
 protected:
  std::vector<std::string> serverOptions() const override { return {"-extension", "MIT-SHM"}; }
};

TEST_F(RunOnDisplayWithoutSharedMemory, EveryTargetShowsTheDrawing) {
  GivenWindow given(x_);
  const std::string hex = given.hex();
  struct TargetCase {
    const char* name;
    std::vector<std::string> args;
    Window shown;
  };
  const TargetCase cases[] = {
      {"full screen", {boxmover}, root_},
      {"-root", {boxmover, "-root"}, root_},
      {"-window-id", {boxmover, "-window-id", hex}, given.id()},
  };
  for (const TargetCase& target : cases) {
    SCOPED_TRACE(target.name);
    XClearWindow(x_, root_);
    XClearWindow(x_, given.id());
    XSync(x_, False);
    Screenshot before;
    dvtest::ProgramResult finished;
    ASSERT_TRUE(drawThenTerminate(target.args, {}, target.shown, before, finished));
    EXPECT_EQ(finished.signal, SIGTERM) << finished.err;
    EXPECT_GT(drawnPelsShown(readJournal(trace_), before, shot_), 0);
  }
}

// What the program and Xlib said on stderr, a sanitizer's summary left out.
std::vector<std::string> programLines(const std::string& err) {
  std::vector<std::string> said;
  for (const std::string& line : dvtest::lines(err)) {
    if (line.rfind("dormivue", 0) == 0 || line.rfind("X", 0) == 0) said.push_back(line);
  }
  return said;
}

// An 8-bit server's pels are a colour map's indices, which the saver's true colours
// do not show: every target is refused in one line.
class RunOnAnEightBitDisplay : public RunOnDisplay {
 protected:
  std::vector<std::string> serverOptions() const override { return {"-screen", "0", "320x240x8"}; }
};

TEST_F(RunOnAnEightBitDisplay, EveryTargetIsRefusedInOneLine) {
  GivenWindow given(x_);
  const std::vector<std::vector<std::string>> targets = {
      {}, {"--window", "100x100"}, {"-root"}, {"-window-id", given.hex()}};
  for (const auto& target : targets) {
    SCOPED_TRACE(target.empty() ? "full screen" : target.front());
    // Bounded, should it draw after all.
    std::vector<std::string> args{boxmover, "--seconds", "5"};
    args.insert(args.end(), target.begin(), target.end());
    const auto finished = finish(start(args));
    EXPECT_EQ(finished.exitCode, 1) << finished.err;
    const auto said = programLines(finished.err);
    ASSERT_EQ(said.size(), 1u) << finished.err;
    EXPECT_EQ(said[0].rfind("dormivue: the window has 8-bit ", 0), 0u) << said[0];
    EXPECT_NE(said[0].find("draws only with 15 bits of colour or more"), std::string::npos);
  }
}

// The journal is the run's output: one that cannot be written fails the run.
TEST_F(RunOnDisplay, AJournalThatCannotBeWrittenFailsTheRun) {
  const auto finished = dvtest::runDormivueWith(
      folder_, {"run", boxmover, "--window", "64x64", "--seconds", "2", "--trace", trace_},
      {.fileSizeLimit = 8192}, {{"DISPLAY", server_->display()}, {"SDL_AUDIODRIVER", "dummy"}});
  EXPECT_EQ(finished.exitCode, 1) << finished.err;
  const auto said = programLines(finished.err);
  EXPECT_NE(std::find(said.begin(), said.end(),
                      "dormivue: cannot write the journal " + trace_ + ": File too large"),
            said.end())
      << finished.err;
  for (const std::string& left : folder_.files()) {
    EXPECT_EQ(left.find("trace.jsonl"), std::string::npos) << left;
  }
}

// XScreenSaver may destroy its window before the hack has ended; tessmap's pauses draw
// nothing, so there the window's destruction itself must be seen.
TEST_F(RunOnDisplay, AWindowTakenAwayEndsTheRunCleanly) {
  for (const std::string& module : modulesToShow()) {
    SCOPED_TRACE(module);
    GivenWindow given(x_);
    const std::string hex = given.hex();
    const Screenshot before = dvtest::takeScreenshot(x_, given.id());
    const pid_t running = start({module, "-window-id", hex, "--leds", "simulated"});
    ASSERT_TRUE(waitForDrawing(given.id(), before));
    given.destroy();
    const auto finished = finish(running);
    EXPECT_EQ(finished.exitCode, 0) << finished.err;
    EXPECT_TRUE(programLines(finished.err).empty()) << finished.err;
    const auto journal = readJournal(trace_);
    EXPECT_TRUE(containsOp(journal, "WM_DESTROY"));
    expectEveryThreadEnded(journal);
  }
}

// True once the process blocks the stop signals, so that one sent now is taken by its
// watcher and not by the default action.
bool stopSignalsBlocked(pid_t pid) {
  for (const std::string& line :
       dvtest::lines(dvtest::readFile("/proc/" + std::to_string(pid) + "/status"))) {
    if (!line.starts_with("SigBlk:")) continue;
    const unsigned long long mask = std::strtoull(line.c_str() + 7, nullptr, 16);
    return (mask & (1ull << (SIGTERM - 1))) != 0;
  }
  return false;
}

// XScreenSaver destroys its window and then sends SIGTERM; a hack that exits before the
// signal lands, or complains that the window is gone, is logged as abnormal. A window
// that was never there and no signal after it is a mistake, said as for -window-id.
TEST_F(RunOnDisplay, TheDaemonTakingItsWindowEndsTheRunByItsSignal) {
  enum class Gone { beforeStart, duringRun };
  struct Case {
    const char* name;
    Gone gone;
    int signal;        // 0: none comes, the bounded wait ends
    int exitCode;      // without a signal
    const char* says;  // the one line, without a signal
  };
  const Case cases[] = {
      {"gone before start, then SIGTERM", Gone::beforeStart, SIGTERM, 0, nullptr},
      {"gone before start, no signal", Gone::beforeStart, 0, 1,
       "dormivue: there is no X window @ on this display to draw into"},
      {"gone during the run, then SIGTERM", Gone::duringRun, SIGTERM, 0, nullptr},
      {"gone during the run, no signal", Gone::duringRun, 0, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GivenWindow given(x_);
    const std::string hex = given.hex();
    const Screenshot before = dvtest::takeScreenshot(x_, given.id());
    if (c.gone == Gone::beforeStart) given.destroy();
    const pid_t running =
        start({boxmover, "--root", "--leds", "simulated"}, {{"XSCREENSAVER_WINDOW", hex}});
    if (c.gone == Gone::duringRun) {
      ASSERT_TRUE(waitForDrawing(given.id(), before));
      given.destroy();
    }
    if (c.signal != 0) {
      ASSERT_TRUE(dvtest::waitUntil([&] { return stopSignalsBlocked(running); }));
      kill(running, c.signal);
    }
    const auto finished = finish(running);
    std::vector<std::string> said;
    if (c.signal != 0) {
      EXPECT_EQ(finished.signal, c.signal) << finished.exitCode << ": " << finished.err;
    } else {
      EXPECT_EQ(finished.exitCode, c.exitCode) << finished.err;
      if (c.says != nullptr) {
        std::string line = c.says;
        line.replace(line.find('@'), 1, hex);
        said.push_back(line);
      }
    }
    EXPECT_EQ(programLines(finished.err), said) << finished.err;
    if (c.gone == Gone::duringRun) expectEveryThreadEnded(readJournal(trace_));
  }
}

// A saver run on the server (its own display, or one in front of it), started once it
// has drawn on the server's screen.
pid_t startShownRun(const dvtest::ScratchFolder& folder, dvtest::XvfbServer& server,
                    const std::vector<std::string>& args, const std::string& display) {
  Display* x = server.connection();
  XSetWindowBackground(x, DefaultRootWindow(x), desktopColour);
  XClearWindow(x, DefaultRootWindow(x));
  XSync(x, False);
  const Screenshot before = dvtest::takeScreenshot(x, DefaultRootWindow(x));
  const pid_t running =
      dvtest::startDormivue(folder, args, {{"DISPLAY", display}, {"SDL_AUDIODRIVER", "dummy"}});
  const bool shown = dvtest::waitUntil([&] {
    const Screenshot shot = dvtest::takeScreenshot(x, DefaultRootWindow(x));
    return shot.width == before.width && shot.rgb != before.rgb;
  });
  EXPECT_TRUE(shown) << "the saver never drew";
  return running;
}

void expectStoppedForTheServer(const dvtest::ProgramResult& finished) {
  EXPECT_EQ(finished.signal, 0) << "ended by " << strsignal(finished.signal) << ": "
                                << finished.err;
  EXPECT_EQ(finished.exitCode, 1);
  EXPECT_EQ(programLines(finished.err),
            std::vector<std::string>{"dormivue: the X server went away; the saver was stopped"})
      << finished.err;
}

TEST(RunWhenTheServerGoes, TheSaverStopsInOrderAndOneLineSaysWhy) {
  dvtest::ScratchFolder folder;
  const std::string trace = folder.file("trace.jsonl");
  for (const std::string& module : modulesToShow()) {
    SCOPED_TRACE(module);
    auto server = std::make_unique<dvtest::XvfbServer>();
    if (server->display().empty()) GTEST_SKIP() << server->error();
    // Real lights for ledwink: its drawing thread talks to the server too.
    const pid_t running = startShownRun(
        folder, *server, {"run", module, "--window", "320x240", "--leds", "x11", "--trace", trace},
        server->display());
    server.reset();
    expectStoppedForTheServer(dvtest::waitDormivue(folder, running));
    const auto journal = readJournal(trace);
    EXPECT_TRUE(containsOp(journal, "WM_DESTROY"));
    expectEveryThreadEnded(journal);
  }
}

// A server that ends between a client's poll and its write: the write meets a socket
// whose reader is gone before any read has seen the end. That write raised SIGPIPE,
// and a loaded machine gave this order now and then when the server went.
TEST(RunWhenTheServerGoes, ARequestThatMeetsTheGoneServerFirstStopsTheSaverAsWell) {
  dvtest::ScratchFolder folder;
  for (const std::string& module : {boxmover, std::string(DV_MODULE_DIR) + "/ledwink.so"}) {
    SCOPED_TRACE(module);
    dvtest::XvfbServer server;
    if (server.display().empty()) GTEST_SKIP() << server.error();
    dvtest::XServerProxy proxy(server.display());
    ASSERT_FALSE(proxy.display().empty()) << "no display number free for the proxy";
    const pid_t running = startShownRun(
        folder, server, {"run", module, "--window", "320x240", "--leds", "x11"}, proxy.display());
    proxy.stopTakingRequests();
    expectStoppedForTheServer(dvtest::waitDormivue(folder, running));
  }
}

// A session that ends sends the stop signal and then takes the server away, while the
// saver is still stopping: closing its window then must not wait on the dead connection.
TEST(RunWhenTheServerGoes, AServerGoneWhileTheSaverStopsLetsItEnd) {
  dvtest::ScratchFolder folder;
  for (const int pauseMillis : {0, 5, 30}) {
    SCOPED_TRACE(pauseMillis);
    auto server = std::make_unique<dvtest::XvfbServer>();
    if (server->display().empty()) GTEST_SKIP() << server->error();
    Display* x = server->connection();
    const Screenshot before = dvtest::takeScreenshot(x, DefaultRootWindow(x));
    const pid_t running = dvtest::startDormivue(
        folder, {"run", boxmover}, {{"DISPLAY", server->display()}, {"SDL_AUDIODRIVER", "dummy"}});
    ASSERT_TRUE(dvtest::waitUntil([&] {
      const Screenshot shot = dvtest::takeScreenshot(x, DefaultRootWindow(x));
      return shot.width == before.width && shot.rgb != before.rgb;
    }));
    kill(running, SIGTERM);
    std::this_thread::sleep_for(std::chrono::milliseconds(pauseMillis));
    server.reset();
    const auto finished = dvtest::waitDormivue(folder, running);
    EXPECT_TRUE(finished.exitCode >= 0 || finished.signal == SIGTERM)
        << "still running after a minute: " << finished.err;
  }
}

// XScreenSaver's settings window runs the module's own program with the options of its
// option file, and passes nothing for one left at its default: that then means the
// default, not the value a previous run stored.
TEST_F(RunOnDisplay, TheModuleProgramRunsWithTheOptionsItIsGiven) {
  const std::string program =
      std::filesystem::path(dvtest::dormivueProgram()).parent_path() / "dormivue-bounce";
  GivenWindow given(x_);
  const std::string hex = given.hex();
  const struct {
    std::vector<std::string> options;
    const char* settings;  // the record the module loaded, as the journal shows it
  } cases[] = {
      // version, enabled, speed, lineCount, colourRun, blankFirst
      {{"--speed", "4", "--lineCount", "7"}, "020001000100000004000000070000000a00000000000000"},
      {{"--colourRun", "5", "--blankFirst", "1"},
       "020001000100000002000000200000000500000001000000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings);
    std::filesystem::remove(trace_);
    const Screenshot before = dvtest::takeScreenshot(x_, given.id());
    std::vector<std::string> args{"--root", "--window-id", hex, "--trace", trace_};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const pid_t running = dvtest::startProgram(
        program, folder_, args, {{"DISPLAY", server_->display()}, {"SDL_AUDIODRIVER", "dummy"}});
    ASSERT_TRUE(waitForDrawing(given.id(), before));
    kill(running, SIGTERM);
    const auto finished = finish(running);
    EXPECT_EQ(finished.signal, SIGTERM) << finished.err;
    const auto journal = readJournal(trace_);
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal.front().fields.at("settings"), c.settings);
  }
  const auto refused =
      dvtest::runProgram(program, folder_, {"--root", "--window-id", hex, "--lineCount", "700"},
                         {{"DISPLAY", server_->display()}, {"SDL_AUDIODRIVER", "dummy"}});
  EXPECT_NE(refused.exitCode, 0);
  // The module's own check, through its dialog.
  EXPECT_NE(refused.err.find("must be between 1 and 100"), std::string::npos) << refused.err;
}

// Under XScreenSaver its command line is the truth, elsewhere what configure stored:
// neither replaces the other, and a preview (no options at all) stores no defaults over
// the user's settings.
TEST_F(RunOnDisplay, TheProgramsValuesAndConfiguresNeverReplaceEachOther) {
  const std::string program =
      std::filesystem::path(dvtest::dormivueProgram()).parent_path() / "dormivue-tessmap";
  const std::map<std::string, std::string> env{{"DISPLAY", server_->display()},
                                               {"SDL_AUDIODRIVER", "dummy"}};
  const auto pointsIn = [](const std::string& journalFile) {
    const auto journal = readJournal(journalFile);
    // The record's fourth word: version, enabled, speed, points.
    return journal.empty() ? std::string() : journal.front().text("settings").substr(24, 8);
  };
  const auto configuredLine = [this](const char* app) {
    for (const auto& line :
         dvtest::lines(dvtest::runDormivue(folder_, {"profile", "--profile-app", app}).out)) {
      if (line.rfind("Tessmap:", 0) == 0) return line;
    }
    return std::string();
  };
  ASSERT_EQ(dvtest::runDormivue(folder_, {"configure", "tessmap", "--set", "points=90"}).exitCode,
            0);
  const struct {
    const char* name;
    std::vector<std::string> options;
    const char* points;  // the record the program ran with, its fourth word in hex
  } steps[] = {
      {"a preview passes no options", {}, "3c000000"},
      {"an option of XScreenSaver's", {"--points", "100"}, "64000000"},
      {"no option again: the default, not the last run's", {}, "3c000000"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    std::filesystem::remove(trace_);
    std::vector<std::string> args{"--window", "200x150", "--seconds", "1", "--trace", trace_};
    args.insert(args.end(), step.options.begin(), step.options.end());
    const auto finished = dvtest::runProgram(program, folder_, args, env);
    waitForProgramWindowsGone();
    EXPECT_EQ(finished.exitCode, 0) << finished.err;
    EXPECT_EQ(pointsIn(trace_), step.points);
    EXPECT_EQ(configuredLine("Dormivue"),
              "Tessmap: version=0x00010002 enabled=1 speed=4 points=90");
    const auto recorded =
        dvtest::runDormivue(folder_, {"record", "tessmap", "--seconds", "1", "--trace", trace_});
    EXPECT_EQ(recorded.exitCode, 0) << recorded.err;
    EXPECT_EQ(pointsIn(trace_), "5a000000") << "record takes what configure stored";
  }
  EXPECT_EQ(configuredLine("XScreenSaver"),
            "Tessmap: version=0x00010002 enabled=1 speed=4 points=60");
}

// Every window the run created was destroyed again: the journal says so, where the X
// server's view would not (it takes an ended program's windows away itself).
void expectEveryWindowDestroyed(const std::vector<JournalLine>& journal) {
  std::set<std::string> created;
  std::set<std::string> destroyed;
  for (const JournalLine& line : journal) {
    if (line.op() == "WM_CREATE") created.insert(line.text("hwnd"));
    if (line.op() == "WM_DESTROY") destroyed.insert(line.text("hwnd"));
  }
  EXPECT_EQ(created, destroyed);
}

TEST_F(RunOnDisplay, FailedStartExitsWithAMessage) {
  struct FailCase {
    const char* name;
    std::map<std::string, std::string> env;
    const char* creation;  // the module's WinCreateWindow, as the journal has it
  };
  const FailCase cases[] = {
      {"window creation fails", {{"DORMIVUE_INJECT_FAULT", "windowCreate"}}, "0"},
      {"module refuses", {{"BOXMOVER_FAIL_START", "1"}}, nullptr},
  };
  for (const FailCase& fail : cases) {
    SCOPED_TRACE(fail.name);
    auto env = fail.env;
    env.emplace("DORMIVUE_TEST", "1");
    const auto finished = finish(start({boxmover}, env));
    EXPECT_GT(finished.exitCode, 0) << finished.err;
    EXPECT_NE(finished.err.find("did not start"), std::string::npos) << finished.err;
    const auto journal = readJournal(trace_);
    expectEveryThreadEnded(journal);
    expectEveryWindowDestroyed(journal);
    std::vector<std::string> creations;
    for (const JournalLine& line : journal) {
      if (line.op() == "WinCreateWindow") creations.push_back(line.text("result"));
    }
    EXPECT_EQ(creations, fail.creation == nullptr ? std::vector<std::string>{}
                                                  : std::vector<std::string>{fail.creation});
  }
}

TEST_F(RunOnDisplay, RefusesWhatItCannotServe) {
  struct BadCase {
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    const char* says;
  };
  const BadCase cases[] = {
      {{boxmover, "--window", "8x8"}, {}, "cannot serve"},
      {{boxmover, "--window", "wide"}, {}, "--window wants"},
      {{boxmover, "-window-id", "0xZZ"}, {}, "window identifier"},
      {{boxmover}, {{"XSCREENSAVER_WINDOW", "junk"}}, "XSCREENSAVER_WINDOW"},
      {{"no-such-module", "--seconds", "1"}, {}, "no-such-module"},
      {{boxmover, "-window-id", "0x7ffff01"}, {}, "no X window 0x7ffff01"},
  };
  for (const BadCase& bad : cases) {
    SCOPED_TRACE(bad.says);
    const auto finished = finish(start(bad.args, bad.env));
    EXPECT_GT(finished.exitCode, 0) << finished.err;
    EXPECT_NE(finished.err.find(bad.says), std::string::npos) << finished.err;
  }
}

// SDL would fall back to a driver that shows nothing; the user must hear of it.
TEST(RunWithoutDisplay, SaysThereIsNoDisplay) {
  const dvtest::ScratchFolder folder;
  const auto finished =
      dvtest::runDormivue(folder, {"run", boxmover, "--seconds", "1"},
                          {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_AUDIODRIVER", "dummy"}});
  EXPECT_EQ(finished.exitCode, 1) << finished.err;
  EXPECT_NE(finished.err.find("no display to run on"), std::string::npos) << finished.err;
}

// A display named but not there: the line says where it looked.
TEST(RunWithoutDisplay, SaysWhereNothingAnswers) {
  const dvtest::ScratchFolder folder;
  const auto finished = dvtest::runDormivue(
      folder, {"run", boxmover, "--seconds", "1"},
      {{"DISPLAY", ":9731"}, {"WAYLAND_DISPLAY", ""}, {"SDL_AUDIODRIVER", "dummy"}});
  EXPECT_EQ(finished.exitCode, 1) << finished.err;
  EXPECT_NE(finished.err.find("nothing answers at DISPLAY=:9731"), std::string::npos)
      << finished.err;
}

// A server that is there but refuses us is not a display where nothing answers; its
// reason is part of the one line.
TEST(RunWithoutDisplay, SaysThatTheServerRefusedTheConnection) {
  const dvtest::RefusingXServer server("the test's server takes nobody");
  ASSERT_FALSE(server.display().empty());
  const dvtest::ScratchFolder folder;
  const auto finished = dvtest::runDormivue(
      folder, {"run", boxmover, "--seconds", "1"},
      {{"DISPLAY", server.display()}, {"WAYLAND_DISPLAY", ""}, {"SDL_AUDIODRIVER", "dummy"}});
  EXPECT_EQ(finished.exitCode, 1) << finished.err;
  // The reason is not also on a line of its own, as the X library writes it. (Under
  // LeakSanitizer its report at exit may follow.)
  const auto errLines = dvtest::lines(finished.err);
  ASSERT_FALSE(errLines.empty());
  EXPECT_NE(errLines[0].find("the X server at DISPLAY=" + server.display() +
                             " refused the connection (the test's server takes nobody)"),
            std::string::npos)
      << finished.err;
  EXPECT_EQ(std::count_if(errLines.begin(), errLines.end(),
                          [](const std::string& line) {
                            return line.find("takes nobody") != std::string::npos;
                          }),
            1)
      << finished.err;
}

}  // namespace
