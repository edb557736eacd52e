// The GTK presenter on an Xvfb of the test's own: where the controls land, and keys
// typed through XTest as a user types them.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "built_modules.h"
#include "dialogs/gtk_endings.h"
#include "dialogs/gtk_presenter.h"
#include "module_fixture.h"
#include "program_run.h"
#include "x_typist.h"
#include "xvfb_server.h"

// Last: Xlib's macros would otherwise rename names in the headers above.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

constexpr ULONG idPoints = 3002;
constexpr int waitLimitMillis = dvtest::Typist::waitLimitMillis;

struct Shown {
  enum class Kind { dialog, messageBox } kind;
  unsigned long window;
};

// What the presenter put on the screen, handed from the dialog's thread to the typist.
class ShownWindows {
 public:
  void push(Shown shown) {
    std::lock_guard guard(lock_);
    shown_.push_back(shown);
    ready_.notify_all();
  }
  // Takes the oldest window not yet handed out, or nothing if none arrives within the limit. The
  // predicate also covers a push that came before the wait began, whose notification would
  // otherwise be lost.
  std::optional<Shown> next() {
    std::unique_lock guard(lock_);
    if (!ready_.wait_for(guard, std::chrono::milliseconds(waitLimitMillis),
                         [&] { return !shown_.empty(); })) {
      return std::nullopt;
    }
    const Shown shown = shown_.front();
    shown_.pop_front();
    return shown;
  }

 private:
  std::mutex lock_;
  std::condition_variable ready_;
  std::deque<Shown> shown_;
};

using dvtest::Typist;

class GtkDialog : public ModuleTest {
 protected:
  static void SetUpTestSuite() {
    server_ = new dvtest::XvfbServer(800, 600);
    // Leaves presenter_ null; SetUp then fails each test with the server's own error text.
    if (server_->display().empty()) return;
    // The environment has to be complete before GtkPresenter::open, since GTK picks its display
    // when it starts. Without WAYLAND_DISPLAY it does not turn to a Wayland session of the user's.
    setenv("DISPLAY", server_->display().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    // GTK leaves the user's session bus and settings alone.
    setenv("NO_AT_BRIDGE", "1", 1);
    setenv("GSETTINGS_BACKEND", "memory", 1);
    std::string error;
    presenter_ = host::GtkPresenter::open(error).release();
    ASSERT_NE(presenter_, nullptr) << error;
  }
  static void TearDownTestSuite() {
    // The presenter goes first, while the server its connection leads to is still running.
    delete presenter_;
    delete server_;
  }

  void SetUp() override {
    ASSERT_FALSE(server_->display().empty()) << server_->error();
    ASSERT_NE(presenter_, nullptr);
    ModuleTest::SetUp();
    // The dialog waits on GTK, not on platform calls, so it runs on the real clock.
    ASSERT_TRUE(dv::setClockMode(dv::ClockMode::real));
    load("tessmap");
    // Both callbacks capture this fixture, so TearDown replaces them with empty ones before the
    // fixture goes; the presenter outlives it.
    presenter_->observe({[this](unsigned long w) {
                           shown_.push({Shown::Kind::dialog, w});
                         },
                         [this](unsigned long w) {
                           shown_.push({Shown::Kind::messageBox, w});
                         }});
    dv::setDialogPresenter(presenter_);
  }
  void TearDown() override {
    dv::setDialogPresenter(nullptr);
    // TearDown also runs after a failed SetUp, when there may be no presenter.
    if (presenter_ != nullptr) presenter_->observe({});
    ModuleTest::TearDown();
  }

  // Runs the dialog while `user` types on another connection; cancels with Esc if the
  // user's script cannot go on, so that a failing test does not hang.
  ULONG configureWhile(const std::function<bool(Typist&, ShownWindows&)>& user) {
    // The script needs its own thread because the configure call below blocks until the dialog is
    // closed. The thread also opens its own X connection, so none is shared with GTK.
    std::thread typing([&] {
      Typist typist(server_->display());
      if (!user(typist, shown_)) {
        ADD_FAILURE() << "the user's script could not go on";
        if (lastDialog_ != 0) typist.press(XK_Escape);
      }
    });
    // The tests expect 1 when the dialog was left with OK and 0 when it was cancelled.
    const ULONG result = static_cast<ULONG>(call(SAVER_CONFIGURE));
    // The thread refers to this function's arguments and to the fixture, so it is joined before
    // returning. Whatever the script wrote can be read without a lock afterwards.
    typing.join();
    return result;
  }

  // Shows the loaded module's dialog, takes its picture, closes it with Esc and
  // compares the picture with the template's rectangles.
  void expectLaidOutByTemplate();

  // Gives nothing both on a timeout and when the next window is of the other kind; in the second
  // case that window is used up. It also notes the latest dialog, which configureWhile checks
  // before it sends Esc.
  static std::optional<Shown> nextShown(ShownWindows& shown, Shown::Kind kind) {
    std::optional<Shown> next = shown.next();
    if (next && next->kind != kind) return std::nullopt;
    if (next && kind == Shown::Kind::dialog) lastDialog_ = next->window;
    return next;
  }

  // 126 points, one too many, and Enter: the module's message box comes up over the
  // dialog. The dialog's window, then the box's; nothing when either did not come.
  static std::optional<std::pair<Shown, Shown>> enterTooManyPoints(Typist& typist,
                                                                   ShownWindows& shown) {
    const auto dialog = nextShown(shown, Shown::Kind::dialog);
    if (!dialog) return std::nullopt;
    typist.focus(dialog->window);
    typist.type("126");
    typist.press(XK_Return);
    const auto box = nextShown(shown, Shown::Kind::messageBox);
    if (!box) return std::nullopt;
    return std::pair(*dialog, *box);
  }

  static inline dvtest::XvfbServer* server_ = nullptr;
  static inline host::GtkPresenter* presenter_ = nullptr;
  static inline unsigned long lastDialog_ = 0;
  ShownWindows shown_;
};

// Allows some blending with the surroundings: 0xFF0000 and even 0xC85050 (200, 80, 80) count as
// red, 0xFF8080 does not.
bool isRed(uint32_t rgb) {
  return (rgb >> 16 & 0xFF) >= 200 && (rgb >> 8 & 0xFF) <= 80 && (rgb & 0xFF) <= 80;
}

// The right and bottom edges are exclusive. With x = 10 and width = 5 the columns are 10 to 14,
// and a margin of 4 widens them to 6 to 18.
bool inside(const host::PelRect& r, int x, int y, int margin = 0) {
  return x >= r.x - margin && x < r.x + r.width + margin && y >= r.y - margin &&
         y < r.y + r.height + margin;
}

// Buttons draw a shadow and a focus ring a pel or two outside their rectangle.
constexpr int shadowMargin = 4;

// Finds the dialog's background without knowing the theme's colours. The picture must not be
// empty, since the largest entry of an empty map cannot be read.
uint32_t mostCommon(const dvtest::Screenshot& shot) {
  std::map<uint32_t, size_t> counts;
  for (const uint32_t rgb : shot.rgb) ++counts[rgb];
  return std::max_element(counts.begin(), counts.end(),
                          [](const auto& a, const auto& b) { return a.second < b.second; })
      ->first;
}

TEST_F(GtkDialog, TheControlsLieWhereTheTemplatePutsThem) {
  for (const host::BuiltModule& module : host::builtModules) {
    SCOPED_TRACE(module.name);
    unload();
    load(module.name);
    expectLaidOutByTemplate();
  }
}

void GtkDialog::expectLaidOutByTemplate() {
  dvtest::Screenshot shot;
  EXPECT_EQ(configureWhile([&](Typist& typist, ShownWindows& shown) {
              const auto dialog = nextShown(shown, Shown::Kind::dialog);
              if (!dialog) return false;
              // The picture is taken while the dialog is still up, before Esc. The comparison
              // below runs after the typing thread has been joined.
              shot = dvtest::takeScreenshot(typist.x(), dialog->window);
              typist.focus(dialog->window);
              typist.press(XK_Escape);
              return true;
            }),
            0u);
  const DvDialog& dialog = *dv::findModuleDialog(module_, 3000);
  const host::CharacterBox box = presenter_->characterBox();
  const host::PelRect area = host::dialogArea(dialog, box);
  // Fatal, because the loops below index the picture by rectangles computed from the template.
  ASSERT_EQ(shot.width, area.width);
  ASSERT_EQ(shot.height, area.height);

  const uint32_t background = mostCommon(shot);
  std::vector<host::PelRect> rects;
  host::PelRect credit, icon;
  // Item 0 is not checked as a control; centreOf in the click test starts at 1 too.
  for (ULONG i = 1; i < dialog.itemCount; ++i) {
    const DvDialogItem& item = dialog.items[i];
    const host::PelRect r = host::itemArea(dialog, item, box);
    rects.push_back(r);
    // The item with a pure red foreground and the one whose text starts with '#' are remembered,
    // as the only places where red may appear.
    if (item.foregroundRgb == 0xFF0000u) credit = r;
    if (item.text != nullptr && item.text[0] == '#') icon = r;
    size_t drawn = 0;
    for (int y = r.y; y < r.y + r.height; ++y) {
      // One pel that differs from the background is enough to show that the item was drawn within
      // its rectangle.
      for (int x = r.x; x < r.x + r.width; ++x) drawn += shot.at(x, y) != background;
    }
    EXPECT_GT(drawn, 0u) << "nothing drawn for item " << i;
  }
  size_t strays = 0, reds = 0;
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      const uint32_t rgb = shot.at(x, y);
      if (isRed(rgb)) {
        EXPECT_TRUE(inside(credit, x, y) || inside(icon, x, y)) << "red at " << x << "," << y;
        // Red in the icon is allowed but not counted, so the check on reds passes only if the
        // credit line itself is drawn in red.
        reds += inside(credit, x, y);
      }
      const bool covered = std::any_of(rects.begin(), rects.end(), [&](const host::PelRect& r) {
        return inside(r, x, y, shadowMargin);
      });
      // A stray is a pel that is not background and lies more than the shadow margin outside every
      // item's rectangle, as a misplaced or oversized control would leave.
      strays += !covered && rgb != background;
    }
  }
  EXPECT_GT(reds, 0u);
  EXPECT_EQ(strays, 0u);
}

TEST_F(GtkDialog, ClicksInTheTemplatesRectanglesReachTheirControls) {
  const DvDialog& dialog = *dv::findModuleDialog(module_, 3000);
  const auto centreOf = [&](ULONG id) {
    for (ULONG i = 1; i < dialog.itemCount; ++i) {
      if (dialog.items[i].id != id) continue;
      const host::PelRect r = host::itemArea(dialog, dialog.items[i], presenter_->characterBox());
      return std::make_pair(r.x + r.width / 2, r.y + r.height / 2);
    }
    // No item has the id. The point lies outside the window, so the click misses its control and
    // the result or the stored record does not match.
    return std::make_pair(-1, -1);
  };
  EXPECT_EQ(configureWhile([&](Typist& typist, ShownWindows& shown) {
              const auto window = nextShown(shown, Shown::Kind::dialog);
              if (!window) return false;
              const auto [checkX, checkY] = centreOf(3001);
              typist.click(window->window, checkX, checkY);
              const auto [okX, okY] = centreOf(DID_OK);
              typist.click(window->window, okX, okY);
              return true;
            }),
            1u);
  // Compared with the record 1, 4, 60 that the cancel test finds, only the second word changed:
  // the click on 3001 cleared the check box.
  EXPECT_EQ(stored("Tessmap"), words({0x00010002, 0, 4, 60}));
}

// No control is clicked first, so the points entry must take the keys as soon as the dialog has
// the focus. The digits must replace the stored text, and Up then makes 90 into 91.
TEST_F(GtkDialog, TypedDigitsAndTheArrowKeyReachTheRecord) {
  EXPECT_EQ(configureWhile([](Typist& typist, ShownWindows& shown) {
              const auto dialog = nextShown(shown, Shown::Kind::dialog);
              if (!dialog) return false;
              typist.focus(dialog->window);
              typist.type("90");
              typist.press(XK_Up);
              typist.press(XK_Return);
              return true;
            }),
            1u);
  EXPECT_EQ(stored("Tessmap"), words({0x00010002, 1, 4, 91}));
}

TEST_F(GtkDialog, EnterWith126PointsShowsTheMessageAndEscCancels) {
  EXPECT_EQ(configureWhile([](Typist& typist, ShownWindows& shown) {
              const auto windows = enterTooManyPoints(typist, shown);
              if (!windows || !typist.pressAndWaitUnmapped(windows->second.window, XK_Return)) {
                return false;
              }
              typist.focus(windows->first.window);
              typist.press(XK_Escape);
              return true;
            }),
            0u);
  ASSERT_EQ(presenter_->messageBoxes().size(), 1u);
  const host::MessageBoxRecord& box = presenter_->messageBoxes().back();
  EXPECT_EQ(box.caption, "Tessmap");
  EXPECT_EQ(box.text, "Sorry, but the number of points must be between 5 and 125");
  EXPECT_TRUE(box.overDialog);
  EXPECT_EQ(stored("Tessmap"), words({0x00010002, 1, 4, 60}));
}

// The dialog closes at OK whatever the module's write did: the command's own line says
// whether the values were stored.
TEST(GtkConfigureCommand, OkSaysWhetherTheValuesWereStored) {
  dvtest::XvfbServer server(800, 600);
  if (server.display().empty()) GTEST_SKIP() << server.error();
  struct Case {
    const char* name;
    bool profileIsAFolder;
    int exitCode;
    const char* out;
    const char* err;  // after "dormivue: Tessmap: not stored: the user profile PROFILE"
  };
  const Case cases[] = {
      {"a profile that takes them", false, 0, "Tessmap: stored\n", ""},
      {"a profile that is a folder", true, 1, "", " cannot be opened: it is a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dvtest::ScratchFolder folder;
    const std::string profile = folder.file("profile.db");
    if (c.profileIsAFolder) std::filesystem::create_directory(profile);
    std::thread user([&] {
      Typist typist(server.display());
      unsigned long dialog = 0;
      // Mapped, not only named: focus on a window not yet viewable is an X error.
      dvtest::waitUntil([&] {
        dialog = dvtest::findWindowNamed(typist.x(), "Tessmap configuration");
        return dialog != 0;
      });
      ASSERT_NE(dialog, 0u);
      typist.focus(dialog);
      typist.press(XK_Return);
    });
    const auto result = dvtest::runDormivue(
        folder, {"configure", "tessmap"},
        {{"DISPLAY", server.display()}, {"NO_AT_BRIDGE", "1"}, {"GSETTINGS_BACKEND", "memory"}});
    user.join();
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    EXPECT_EQ(result.out, c.out);
    std::vector<std::string> said;
    for (const std::string& line : dvtest::lines(result.err)) {
      if (line.rfind("dormivue", 0) == 0) said.push_back(line);
    }
    if (std::string(c.err).empty()) {
      EXPECT_TRUE(said.empty()) << result.err;
    } else {
      EXPECT_EQ(said, std::vector<std::string>{"dormivue: Tessmap: not stored: the user profile " +
                                               profile + c.err});
    }
  }
}

// Last of the file: a stop request holds for the rest of the process.
TEST_F(GtkDialog, AStopRequestClosesTheMessageBoxAndThenTheDialogAsCancel) {
  EXPECT_EQ(configureWhile([](Typist& typist, ShownWindows& shown) {
              if (!enterTooManyPoints(typist, shown)) return false;
              host::requestGtkStop();
              return true;
            }),
            0u);
  EXPECT_EQ(presenter_->messageBoxes().size(), 1u);
  EXPECT_EQ(stored("Tessmap"), words({0x00010002, 1, 4, 60}));
}

}  // namespace
