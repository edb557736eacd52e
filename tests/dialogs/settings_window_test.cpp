// The settings window on an Xvfb of the test's own, with the modules of this build
// running in its preview, clicked and typed at through XTest as a user would.
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "built_modules.h"
#include "changed_box.h"
#include "dialogs/settings_window.h"
#include "dormivue/host/clock.h"
#include "dormivue/host/journal.h"
#include "dormivue/host/profile.h"
#include "dormivue/inspect.h"
#include "dormivue/profile.h"
#include "journal_reader.h"
#include "light_strip.h"
#include "platform_session.h"
#include "program_run.h"
#include "saver_process.h"
#include "settings/saver_settings.h"
#include "x_typist.h"
#include "xvfb_server.h"

// Last: Xlib's macros would otherwise rename names in the headers above.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#ifdef __SANITIZE_THREAD__
// GTK and the libraries under it are uninstrumented and lock with futexes, or take a
// lock in one library and give it back in another: what they do through the
// sanitizer's interceptors (GLib's slices cleared, Pango's fontconfig thread, Xlib's
// display lock) would pass for races and misused locks. What is checked is ours: the
// preview's module threads against the window's thread, both in our own code.
extern "C" const char* __tsan_default_suppressions() {
  // Adjacent literals join into one string, and the sanitizer's runtime reads one suppression per
  // line of it: an entry without its \n would run into the next and neither would match.
  return "called_from_lib:libX11.so\n"
         "called_from_lib:libXau.so\n"
         "called_from_lib:libXcomposite.so\n"
         "called_from_lib:libXcursor.so\n"
         "called_from_lib:libXdamage.so\n"
         "called_from_lib:libXdmcp.so\n"
         "called_from_lib:libXext.so\n"
         "called_from_lib:libXfixes.so\n"
         "called_from_lib:libXi.so\n"
         "called_from_lib:libXtst.so\n"
         "called_from_lib:libXinerama.so\n"
         "called_from_lib:libXrandr.so\n"
         "called_from_lib:libXrender.so\n"
         "called_from_lib:libatk-1.0.so\n"
         "called_from_lib:libatk-bridge-2.0.so\n"
         "called_from_lib:libatspi.so\n"
         "called_from_lib:libblkid.so\n"
         "called_from_lib:libbsd.so\n"
         "called_from_lib:libcairo-gobject.so\n"
         "called_from_lib:libcairo.so\n"
         "called_from_lib:libdbus-1.so\n"
         "called_from_lib:libepoxy.so\n"
         "called_from_lib:libexpat.so\n"
         "called_from_lib:libffi.so\n"
         "called_from_lib:libfontconfig.so\n"
         "called_from_lib:libfreetype.so\n"
         "called_from_lib:libfribidi.so\n"
         "called_from_lib:libgdk-3.so\n"
         "called_from_lib:libgdk_pixbuf-2.0.so\n"
         "called_from_lib:libgio-2.0.so\n"
         "called_from_lib:libglib-2.0.so\n"
         "called_from_lib:libgmodule-2.0.so\n"
         "called_from_lib:libgobject-2.0.so\n"
         "called_from_lib:libgraphite2.so\n"
         "called_from_lib:libgtk-3.so\n"
         "called_from_lib:libharfbuzz.so\n"
         "called_from_lib:libmount.so\n"
         "called_from_lib:libpango-1.0.so\n"
         "called_from_lib:libpangocairo-1.0.so\n"
         "called_from_lib:libpangoft2-1.0.so\n"
         "called_from_lib:libpcre2-8.so\n"
         "called_from_lib:libpixman-1.so\n"
         "called_from_lib:libpng16.so\n"
         "called_from_lib:libselinux.so\n"
         "called_from_lib:libthai.so\n"
         "called_from_lib:libdatrie.so\n"
         "called_from_lib:libwayland-client.so\n"
         "called_from_lib:libwayland-cursor.so\n"
         "called_from_lib:libwayland-egl.so\n"
         "called_from_lib:libxcb-render.so\n"
         "called_from_lib:libxcb-shm.so\n"
         "called_from_lib:libxcb.so\n"
         "called_from_lib:libxkbcommon.so\n"
         "called_from_lib:libGLX.so\n"
         "called_from_lib:libGLdispatch.so\n"
         "called_from_lib:libEGL.so\n"
         // Xlib gives a display's lock back in a tail call from the call that set its
         // exit handler, which the sanitizer then counts as ours.
         "mutex:host::x11::adoptDisplay\n";
}
#endif

namespace {

using dvtest::Typist;
using host::SettingsLayout;

// A module's row: the list shows the modules of this build by file name.
size_t rowOf(const std::string& name) {
  // Copied and sorted here because the order of builtModules need not be the list's. A name that
  // is not there gives names.size(), one past the last row, not an error.
  std::vector<std::string> names;
  for (const host::BuiltModule& module : host::builtModules) names.emplace_back(module.name);
  std::sort(names.begin(), names.end());
  return std::find(names.begin(), names.end(), name) - names.begin();
}
// The names are file names, the constants follow the titles: the file bounce has the title
// Caromel, space has Astrevo. The rows hold while the build's modules are the only ones listed; a
// test that puts another folder first must add its rows, as with 1 + caromel below.
const size_t caromel = rowOf("bounce"), ledwink = rowOf("ledwink"), astrevo = rowOf("space"),
             tessmap = rowOf("tessmap");

// One type for all reports, so that a single queue keeps their order. A preview fills row, a
// status fills text, a dialog or message box fills window; shown fills none, since its data is in
// Events::layout.
struct Event {
  enum class Kind { shown, preview, status, dialog, messageBox } kind;
  std::string text;
  unsigned long window = 0;
  size_t row = 0;
};

// What the window did, handed from its thread to the user's.
class Events {
 public:
  // Called on the window's thread from its observers. It waits for nothing but the lock, so a slow
  // script does not hold up the window.
  void push(Event event) {
    std::lock_guard guard(lock_);
    events_.push_back(std::move(event));
    ready_.notify_all();
  }
  // The next event of that kind; those of other kinds before it are passed over.
  std::optional<Event> next(Event::Kind kind) {
    // Events passed over are gone, so a script must ask in the order in which the window reports.
    // After OK in a dialog, for instance, the status comes before the preview: asking for the
    // preview first would throw the status away.
    std::unique_lock guard(lock_);
    const auto limit = std::chrono::milliseconds(Typist::waitLimitMillis);
    while (true) {
      // The limit starts anew for each event, so this gives up once nothing at all has arrived for
      // that long, even if events of other kinds came before.
      if (!ready_.wait_for(guard, limit, [&] { return !events_.empty(); })) return std::nullopt;
      Event event = std::move(events_.front());
      events_.pop_front();
      if (event.kind == kind) return event;
    }
  }
  // On a timeout the result is nullopt, which equals no row: callers can compare it with a row
  // directly and get false.
  std::optional<size_t> nextPreview() {
    const auto event = next(Event::Kind::preview);
    return event ? std::optional(event->row) : std::nullopt;
  }

  // Written without the lock. The push of the shown event and its removal from the queue both take
  // the lock, which orders the write before a read on the user's thread; a script must therefore
  // take that event before it uses the layout.
  SettingsLayout layout;  // set before the shown event is pushed

 private:
  std::mutex lock_;
  std::condition_variable ready_;
  std::deque<Event> events_;
};

// The host's backend, with a stop that the test pulls in place of a signal.
class TestSettings : public host::SaverSettings {
 public:
  using SaverSettings::SaverSettings;
  // Read on the window's thread while the user's thread sets it, hence the atomic.
  bool stopRequested() const override { return stop.load(); }
  std::atomic<bool> stop{false};
};

// Both are in the window's coordinates, and edges may touch: in a frame at x 100 that is 200 wide,
// a box from 100 to 300 is within, one from 99 or to 301 is not.
bool within(const dvtest::ChangedBox& box, const host::PelRect& r) {
  return box.left >= r.x && box.top >= r.y && box.right <= r.x + r.width &&
         box.bottom <= r.y + r.height;
}

// The tests share one X server, as starting it for each would be slow, but each has its own folder
// and so its own profile and journal. A test prepares the profile, the environment or the
// full-screen program first, then calls runWhile with a script, and checks what was left once the
// window is gone.
class SettingsWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // A constructor cannot fail a test here: a server that did not start shows by its empty
    // display, and SetUp then fails each test with the server's own error.
    server_ = new dvtest::XvfbServer(1024, 768);
    if (server_->display().empty()) return;
    setenv("DISPLAY", server_->display().c_str(), 1);
    // GDK could otherwise choose the Wayland session of the desktop on which the tests run, where
    // XTest would not reach the window.
    unsetenv("WAYLAND_DISPLAY");
    // GTK leaves the user's session bus and settings alone.
    setenv("NO_AT_BRIDGE", "1", 1);
    setenv("GSETTINGS_BACKEND", "memory", 1);
    // Nor does it probe OpenGL, whose drivers a window of widgets does not need.
    setenv("GDK_GL", "disable", 1);
  }
  static void TearDownTestSuite() { delete server_; }

  // A fatal failure here keeps the test's body from running. The clock, the platform and the
  // profile are set before the session opens, so that it starts from them and not from what the
  // test before it left.
  void SetUp() override {
    ASSERT_FALSE(server_->display().empty()) << server_->error();
    // The full-screen preview's program reads the same profile and runtime folder.
    setenv("USER_INI", profile().c_str(), 1);
    setenv("XDG_RUNTIME_DIR", dvtest::privateRuntimeDir().c_str(), 1);
    // Set again for each test, because one of them puts a folder of its own in front.
    setenv("DORMIVUE_MODULE_PATH", DV_MODULE_DIR, 1);
    ASSERT_TRUE(dv::setClockMode(dv::ClockMode::real));
    ASSERT_TRUE(dv::resetPlatform());
    // The same file as in USER_INI: this process is told its path directly, the programs it starts
    // get it from the environment. So what the window stores can be checked with `dormivue list`.
    dv::setProfilePath(profile());
    std::string error;
    ASSERT_TRUE(session_.open(error)) << error;
  }
  void TearDown() override {
    // Needed when an assertion made runWhile return early with its journal still open; after a
    // full run it has been closed already.
    dv::closeJournal();
    dv::setProfilePath("");
  }

  std::string profile() const { return folder_.file("profile.db"); }
  std::string journal() const { return folder_.file("journal"); }

  // Shows the window while `user` acts on another connection. The window closes when
  // the user's script is done (the script may close it itself first), and at once when
  // the script cannot go on, so that a failing test does not hang.
  void runWhile(const std::function<bool(Typist&, Events&)>& user) {
    // A failed ASSERT leaves this function only, not the test that called it. Tests therefore
    // check what they collected, such as the number of rows, before they rely on it.
    dv::JournalHeader header;
    std::string error;
    // Opened before the window, so that the start of the first preview is in the journal as well:
    // the tests that count runs expect it there.
    ASSERT_TRUE(dv::openJournal(journal(), header, error)) << error;
    TestSettings settings(session_.anchorBlock(), "Dormivue", fullScreenProgram_);
    auto window = host::SettingsWindow::open(settings, error);
    ASSERT_NE(window, nullptr) << error;
    Events events;
    // These run on the window's thread and refer to the local events, which must still exist
    // whenever the window calls them.
    window->observe({[&](const SettingsLayout& layout) {
                       // The layout first, then the event: the script reads the layout as soon as
                       // it has the event.
                       events.layout = layout;
                       events.push({Event::Kind::shown, {}, 0, 0});
                     },
                     [&](size_t row) {
                       events.push({Event::Kind::preview, {}, 0, row});
                     },
                     [&](const std::string& line) {
                       events.push({Event::Kind::status, line, 0, 0});
                     }});
    // Dialogs and message boxes are X windows of their own, so the script needs their ids to give
    // them the focus and to see them close.
    window->presenter().observe({[&](unsigned long w) {
                                   events.push({Event::Kind::dialog, {}, w, 0});
                                 },
                                 [&](unsigned long w) {
                                   events.push({Event::Kind::messageBox, {}, w, 0});
                                 }});
    std::thread acting([&] {
      // Made on this thread, so that the connection is used by the user's thread alone and shares
      // nothing with GTK's.
      Typist typist(server_->display());
      if (!user(typist, events)) ADD_FAILURE() << "the user's script could not go on";
      // Set after a success too. If the script has closed the window this changes nothing; if it
      // left the window open, as the test of the ignored SIGTERM does, this is what closes it.
      settings.stop = true;
    });
    window->run();
    // The window can be gone before the script has returned. It is joined before the locals it
    // refers to are destroyed, and before the test reads what it collected.
    acting.join();
    // Copied while the presenter still exists; it goes with the window.
    messageBoxes_ = window->presenter().messageBoxes();
    // Destroyed by hand for two reasons. The window was declared before events, so at the end of
    // the scope it would outlive what its observers refer to. And whatever its modules still do
    // while stopping must be in the journal before that is closed.
    window.reset();
    ASSERT_TRUE(dv::closeJournal(&error)) << error;
  }

  // The first module's preview started, then the window on the screen.
  static bool opened(Events& events) {
    // In this order because the preview is reported before the window is shown: waiting for shown
    // first would drop the preview. Row 0 is previewed without a click, so a script that then
    // selects another row sees a second run.
    return events.nextPreview() == 0u && events.next(Event::Kind::shown);
  }
  static bool closeWindow(Typist& typist, Events& events) {
    // Waits until the window is unmapped, so a true result means that it has closed, not just that
    // the button was clicked.
    return typist.clickAndWaitUnmapped(events.layout.window, events.layout.close.x,
                                       events.layout.close.y);
  }
  static bool select(Typist& typist, Events& events, size_t row) {
    // The label and not the check box, which would change the module's stored state. The row must
    // exist; it is not checked here.
    const SettingsLayout::Point at = events.layout.rows[row].label;
    typist.click(events.layout.window, at.x, at.y);
    // Once this is true the new module's preview has started. A preview of another row is used up
    // by the comparison and makes it false.
    return events.nextPreview() == row;
  }
  static bool statusSays(Events& events, const std::string& line) {
    // Takes the next status whatever it says. A wrong text is reported with the words that came; a
    // timeout gives false alone, and runWhile then reports that the script could not go on.
    const auto said = events.next(Event::Kind::status);
    if (said && said->text != line) ADD_FAILURE() << "the window said: " << said->text;
    return said && said->text == line;
  }

  // `dormivue list`'s word for the module's state.
  std::string listedState(const std::string& module) {
    // Asked of a separate program, which knows only what is in the profile: a state that the
    // window merely shows, without having stored it, would not pass.
    const dvtest::ProgramResult listed = dvtest::runDormivue(folder_, {"list"});
    for (const std::string& line : dvtest::lines(listed.out)) {
      // The blank after the name keeps a module whose name merely begins with this one from
      // matching.
      if (line.rfind(module + " ", 0) != 0) continue;
      if (line.find("disabled") != std::string::npos) return "disabled";
      if (line.find("enabled") != std::string::npos) return "enabled";
    }
    // Returned as the state, so that the failed comparison prints what the program said.
    return "not listed: " + listed.out + listed.err;
  }

  static inline dvtest::XvfbServer* server_ = nullptr;
  dvtest::ScratchFolder folder_;
  // Handed to the settings when runWhile makes them: a test that wants another program must set it
  // before that call.
  std::string fullScreenProgram_ = dvtest::dormivueProgram();
  host::PlatformSession session_;
  std::vector<host::MessageBoxRecord> messageBoxes_;
};

TEST_F(SettingsWindowTest, ListsTheBuildsModulesWithTheirTitlesLinesAndStates) {
  // Stored by another process before the window opens, so the unticked box below shows that the
  // window read it from the profile.
  ASSERT_EQ(dvtest::runDormivue(folder_, {"disable", "ledwink"}).exitCode, 0);
  SettingsLayout layout;
  runWhile([&](Typist& typist, Events& events) {
    if (!opened(events)) return false;
    // Copied out, because events ends with runWhile.
    layout = events.layout;
    return closeWindow(typist, events);
  });
  // Fatal, since the rows are indexed below; a script that gave up leaves the layout empty.
  ASSERT_EQ(layout.rows.size(), std::size(host::builtModules));
  for (const host::BuiltModule& module : host::builtModules) {
    SCOPED_TRACE(module.name);
    const SettingsLayout::Row& row = layout.rows[rowOf(module.name)];
    EXPECT_EQ(row.description, module.description);
    EXPECT_TRUE(row.checkable);
    EXPECT_EQ(row.checked, std::string(module.name) != "ledwink");
  }
  for (const auto& [row, title] : {std::pair{caromel, "Caromel"},
                                   {ledwink, "Ledwink"},
                                   {astrevo, "Astrevo"},
                                   {tessmap, "Tessmap"}}) {
    EXPECT_EQ(layout.rows[row].title, title);
  }
  EXPECT_NE(layout.rows[astrevo].description.find("white squares"), std::string::npos);
}

TEST_F(SettingsWindowTest, UntickingCaromelStoresItDisabledAndTickingItEnablesIt) {
  std::vector<std::string> states;
  runWhile([&](Typist& typist, Events& events) {
    if (!opened(events)) return false;
    const SettingsLayout::Point box = events.layout.rows[caromel].checkBox;
    typist.click(events.layout.window, box.x, box.y);
    // The status is awaited before the program is asked: the click returns before the window has
    // acted on it, and an early look would find the old state.
    if (!statusSays(events, "Caromel is disabled (stored)")) return false;
    states.push_back(listedState("bounce"));
    typist.click(events.layout.window, box.x, box.y);
    if (!statusSays(events, "Caromel is enabled (stored)")) return false;
    states.push_back(listedState("bounce"));
    return closeWindow(typist, events);
  });
  EXPECT_EQ(states, (std::vector<std::string>{"disabled", "enabled"}));
}

// A run starts when a window is created (its WM_CREATE, which comes before the
// WinCreateWindow line and any thread it starts) while no window and no thread of the
// modules is left: had the old module not stopped first, the second start would not
// count.
size_t runStarts(const std::vector<JournalEntry>& entries, std::set<long long>& liveThreads) {
  // The caller passes an empty set and gets back the threads that never ended. A thread already in
  // it would keep any start from counting.
  std::set<long long> windows;
  size_t starts = 0;
  for (const JournalEntry& entry : entries) {
    if (entry.op() == "WM_CREATE") {
      // Two runs one after the other give 2. If the second creates its window while one of the
      // first's is still there, the set is not empty and the count stays 1. Further windows of the
      // same run do not count either, for the same reason.
      if (windows.empty() && liveThreads.empty()) ++starts;
      windows.insert(entry.number("hwnd"));
    } else if (entry.op() == "WM_DESTROY") {
      windows.erase(entry.number("hwnd"));
    } else if (entry.op() == "DosCreateThread" && entry.number("result") == 0) {
      liveThreads.insert(entry.number("target"));
    } else if (entry.op() == "threadEnd") {
      liveThreads.erase(entry.number("target"));
    }
  }
  return starts;
}

TEST_F(SettingsWindowTest, SelectingAstrevoMovesStarsInThePreviewOnlyAfterCaromelStopped) {
  host::PelRect frame;
  // Empty at first, which is what lets the loop below begin.
  dvtest::ChangedBox changed{0, 0, 0, 0};
  runWhile([&](Typist& typist, Events& events) {
    if (!opened(events) || !select(typist, events, astrevo)) return false;
    frame = events.layout.preview;
    // The window may still be drawing the selection when the preview starts: the
    // pictures are taken until two differ where only the stars can have moved.
    dvtest::Screenshot before = dvtest::takeScreenshot(typist.x(), events.layout.window);
    // At most 300 pauses of 100 ms, so some 30 seconds and the time for the pictures. If no pair
    // fits, changed keeps the last difference and the expectations below show where it was.
    for (int attempt = 0; attempt < 300 && (changed.empty() || !within(changed, frame));
         ++attempt) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      dvtest::Screenshot after = dvtest::takeScreenshot(typist.x(), events.layout.window);
      changed = dvtest::changedBox(before, after);
      // Each picture is compared with the one just before it, so a late redraw of the list spoils
      // one pair and not all that follow.
      before = std::move(after);
    }
    return closeWindow(typist, events);
  });
  EXPECT_FALSE(changed.empty());
  EXPECT_TRUE(within(changed, frame)) << "changed " << changed.left << "," << changed.top << " to "
                                      << changed.right << "," << changed.bottom;
  std::set<long long> liveThreads;
  // One for Caromel, which is previewed on opening, and one for Astrevo. Had Caromel still been
  // there when Astrevo's window was created, this would be 1.
  EXPECT_EQ(runStarts(readJournal(journal()), liveThreads), 2u);
  EXPECT_TRUE(liveThreads.empty()) << liveThreads.size() << " module threads never ended";
}

TEST_F(SettingsWindowTest, ClosingTheWindowLeavesNoModuleThreadRunning) {
  runWhile([&](Typist& typist, Events& events) {
    return opened(events) && select(typist, events, tessmap) && closeWindow(typist, events);
  });
  // Counted twice over: here by the platform's own list, below by the journal's starts and ends.
  EXPECT_EQ(dv::liveThreads().size(), 1u);  // this one
  std::set<long long> liveThreads;
  EXPECT_EQ(runStarts(readJournal(journal()), liveThreads), 2u);
  EXPECT_TRUE(liveThreads.empty());
}

std::string storedRecord(const std::string& title) {
  std::string bytes(256, '\0');
  // Holds the room on the way in and the length of the record on the way out, to which the bytes
  // are then cut.
  ULONG size = static_cast<ULONG>(bytes.size());
  if (!PrfQueryProfileData(HINI_USERPROFILE, "Dormivue", title.c_str(), bytes.data(), &size)) {
    // A word and not a failure, so that a record that never existed compares equal before and
    // after.
    return "none";
  }
  bytes.resize(size);
  return bytes;
}

TEST_F(SettingsWindowTest, ConfigureOpensAstrevosDialogWhoseMessageRefuses51AndEscCancels) {
  std::string title;
  std::string before;
  // No row has this number: it stays if the script gives up or no preview comes.
  size_t restarted = SIZE_MAX;
  runWhile([&](Typist& typist, Events& events) {
    if (!opened(events) || !select(typist, events, astrevo)) return false;
    // Read once the preview has started, so that only what happens from here on can make a
    // difference.
    before = storedRecord("Astrevo");
    typist.click(events.layout.window, events.layout.configure.x, events.layout.configure.y);
    const auto dialog = events.next(Event::Kind::dialog);
    if (!dialog) return false;
    char* name = nullptr;
    // A status other than zero means success, and the name is then Xlib's memory, to be given back
    // with XFree.
    if (XFetchName(typist.x(), dialog->window, &name) != 0 && name != nullptr) {
      title = name;
      XFree(name);
    }
    // Typed keys go to the window that has the focus, and the click on Configure left that with
    // the settings window.
    typist.focus(dialog->window);
    // One more than the 50 that the message allows, the nearest value that must be refused.
    typist.type("51");
    typist.press(XK_Return);
    const auto box = events.next(Event::Kind::messageBox);
    // The box must be gone before Escape is pressed, or the key could reach the box instead of the
    // dialog.
    if (!box || !typist.pressAndWaitUnmapped(box->window, XK_Return)) return false;
    if (!typist.pressAndWaitUnmapped(dialog->window, XK_Escape)) return false;
    // A cancelled dialog starts the preview again too, though nothing was stored.
    restarted = events.nextPreview().value_or(SIZE_MAX);
    return closeWindow(typist, events);
  });
  EXPECT_EQ(title, "Astrevo configuration");
  ASSERT_EQ(messageBoxes_.size(), 1u);
  EXPECT_EQ(messageBoxes_[0].caption, "Astrevo");
  EXPECT_EQ(messageBoxes_[0].text, "Sorry, but the number of stars must be between 1 and 50!");
  EXPECT_TRUE(messageBoxes_[0].overDialog);
  EXPECT_EQ(storedRecord("Astrevo"), before);
  EXPECT_EQ(restarted, astrevo);
}

}  // namespace

// An exact match: a pixel blended with its surroundings does not count as a lamp.
bool isLamp(uint32_t rgb) {
  return rgb == host::leds::lampGreen || rgb == host::leds::lampAmber;
}

TEST_F(SettingsWindowTest, LedwinksPreviewDrawsSimulatedLightsInTheFrame) {
  bool lit = false;
  runWhile([&](Typist& typist, Events& events) {
    if (!opened(events) || !select(typist, events, ledwink)) return false;
    const host::PelRect frame = events.layout.preview;
    // The strip sits in the preview's top right corner: were it 40 wide in a frame at x 100 that
    // is 300 wide, it would begin at 360.
    const host::PelRect strip{frame.x + frame.width - host::leds::lightStripWidth, frame.y,
                              host::leds::lightStripWidth, host::leds::lightStripHeight};
    // Looked at again and again, since a single picture may catch the lamps while they are out.
    // One lit pixel is enough.
    lit = dvtest::waitUntil([&] {
      const dvtest::Screenshot shot = dvtest::takeScreenshot(typist.x(), events.layout.window);
      for (int y = strip.y; y < strip.y + strip.height; ++y) {
        for (int x = strip.x; x < strip.x + strip.width; ++x) {
          if (isLamp(shot.at(x, y))) return true;
        }
      }
      return false;
    });
    return closeWindow(typist, events);
  });
  EXPECT_TRUE(lit);
  // The preview must not drive the keyboard's real lights; that is left to the full-screen run.
  EXPECT_EQ(dv::keyboardBackendName(), "simulated");
}

// Types into the idle timeout field as a user would: the old value erased, the new one
// typed, and Tab to leave the field.
void typeTimeout(Typist& typist, const Events& events, const std::string& minutes) {
  typist.focus(events.layout.window);
  typist.click(events.layout.window, events.layout.timeout.x, events.layout.timeout.y);
  // The click may put the caret anywhere in the number. From its end four BackSpaces erase up to
  // four digits, and those beyond the first digit do nothing.
  typist.press(XK_End);
  for (int i = 0; i < 4; ++i) typist.press(XK_BackSpace);
  typist.type(minutes);
  typist.press(XK_Tab);
}

TEST_F(SettingsWindowTest, ATypedTimeoutIsStoredWhereIdleReadsIt) {
  runWhile([&](Typist& typist, Events& events) {
    if (!opened(events)) return false;
    // Not the 10 that stands when nothing is stored, so that reading 15 below proves a write.
    typeTimeout(typist, events, "15");
    return statusSays(events, "Stored: the saver after 15 minutes, the monitors stay on") &&
           closeWindow(typist, events);
  });
  std::string problem;
  const std::optional<host::IdleSettings> stored = host::readIdleSettings("Dormivue", problem);
  ASSERT_TRUE(stored) << problem;
  EXPECT_EQ(stored->timeoutMinutes, 15u);
  // Zero is how the stored settings say that the monitors stay on, as in the status above.
  EXPECT_EQ(stored->offAfterMinutes, 0u);
}

TEST_F(SettingsWindowTest, ATimeoutThatCannotBeStoredSaysSoAndNotStored) {
  std::string said;
  runWhile([&](Typist& typist, Events& events) {
    if (!opened(events)) return false;
    // Injected once the window is open, so that it meets the write of the timeout and none made
    // while opening.
    dv::injectFault(dv::Fault::profileWrite, 1);
    typeTimeout(typist, events, "15");
    const auto status = events.next(Event::Kind::status);
    if (status) said = status->text;
    return status && closeWindow(typist, events);
  });
  // Faults belong to the process and not to the test: one left over would reach the next.
  dv::clearFaults();
  EXPECT_EQ(said.rfind("The idle settings were not stored: ", 0), 0u) << said;
  std::string problem;
  EXPECT_EQ(
      host::readIdleSettings("Dormivue", problem).value_or(host::IdleSettings{}).timeoutMinutes,
      10u);
}

// A systemctl of the test's own, first on PATH: it answers is-enabled with `state` and
// its exit status, enable and disable with `change`'s, and notes what it was asked.
class FakeSystemctl {
 public:
  // The script logs its arguments, then chooses by $2, because $1 is --user: for "--user enable
  // dormivue-idle.service" it sees enable. With a changeStatus of 0 it says nothing and succeeds;
  // otherwise it prints the refusal that the window is expected to repeat.
  FakeSystemctl(const dvtest::ScratchFolder& folder, const std::string& state, int stateStatus,
                int changeStatus)
      : bin_(folder.file("bin")), log_(folder.file("systemctl.log")), path_(getenv("PATH")) {
    // A folder that is there already is no error, which lets a loop make several of these in the
    // same test folder. The old log is removed so that asked() tells of this one alone.
    std::filesystem::create_directory(bin_);
    std::filesystem::remove(log_);
    std::ofstream script(bin_ + "/systemctl");
    script << "#!/bin/sh\necho \"$@\" >> '" << log_ << "'\n"
           << "case \"$2\" in is-enabled) echo '" << state << "'; exit " << stateStatus << ";;\n"
           << "*) [ " << changeStatus << " = 0 ] || echo 'Failed to enable unit: Access denied';"
           << " exit " << changeStatus << ";; esac\n";
    // Closed so that the text is on disk, and because Linux refuses to run a file that is still
    // open for writing.
    script.close();
    std::filesystem::permissions(bin_ + "/systemctl", std::filesystem::perms::owner_all);
    setenv("PATH", (bin_ + ":" + path_).c_str(), 1);
  }
  // Also keeps the loops from putting the folder on PATH once more with each case.
  ~FakeSystemctl() { setenv("PATH", path_.c_str(), 1); }
  std::vector<std::string> asked() const { return dvtest::lines(dvtest::readFile(log_)); }

 private:
  std::string bin_;
  std::string log_;
  std::string path_;
};

TEST_F(SettingsWindowTest, TheServiceBoxFollowsWhatSystemctlSays) {
  struct Case {
    const char* state;
    // Exit status 1 comes with "disabled" as well as with both failures, so the window has to go
    // by the words: the box can be set for the first and not for the others.
    int status;
    bool settable;
  };
  for (const Case& c : {Case{"disabled", 1, true}, Case{"enabled", 0, true},
                        Case{"Failed to connect to bus: No medium found", 1, false},
                        Case{"Failed to get unit file state for dormivue-idle.service: No such "
                             "file or directory",
                             1, false}}) {
    SCOPED_TRACE(c.state);
    FakeSystemctl systemctl(folder_, c.state, c.status, 0);
    SettingsLayout layout;
    runWhile([&](Typist& typist, Events& events) {
      if (!opened(events)) return false;
      layout = events.layout;
      return closeWindow(typist, events);
    });
    EXPECT_EQ(layout.serviceSettable, c.settable);
  }
}

TEST_F(SettingsWindowTest, TickingTheServiceBoxEnablesTheServiceOrSaysWhyNot) {
  for (const int status : {0, 1}) {
    SCOPED_TRACE(status);
    // Says disabled when asked, so the box starts unticked and the click means enable.
    FakeSystemctl systemctl(folder_, "disabled", 1, status);
    runWhile([&](Typist& typist, Events& events) {
      if (!opened(events)) return false;
      typist.click(events.layout.window, events.layout.service.x, events.layout.service.y);
      return statusSays(events, status == 0 ? "dormivue-idle.service is enabled"
                                            : "dormivue-idle.service was not enabled: Failed to "
                                              "enable unit: Access denied") &&
             closeWindow(typist, events);
    });
    const std::vector<std::string> asked = systemctl.asked();
    // The question on opening and the one command after the click. A repeated command, or a
    // question asked again after it, would fail here.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1], "--user enable dormivue-idle.service");
  }
}

TEST_F(SettingsWindowTest, PreviewFullScreenRunsTheModuleUntilAKeyThenPreviewsAgain) {
  size_t restarted = SIZE_MAX;
  bool drawing = false;
  runWhile([&](Typist& typist, Events& events) {
    if (!opened(events) || !select(typist, events, astrevo)) return false;
    typist.click(events.layout.window, events.layout.fullScreen.x, events.layout.fullScreen.y);
    unsigned long saver = 0;
    // `dormivue run`'s window.
    if (!dvtest::waitUntil(
            [&] { return (saver = dvtest::findWindowNamed(typist.x(), "Dormivue")) != 0; })) {
      return false;
    }
    // Input stops the saver once it draws; stars that move show that it does.
    dvtest::Screenshot before = dvtest::takeScreenshot(typist.x(), saver);
    drawing = dvtest::waitUntil([&] {
      dvtest::Screenshot now = dvtest::takeScreenshot(typist.x(), saver);
      // The widths are compared first, so that a window which changed its size between two
      // pictures does not pass for moving stars.
      const bool moved = now.width == before.width && now.rgb != before.rgb;
      before = std::move(now);
      return moved;
    });
    typist.press(XK_a);
    // The preview from the selection was already taken by select, so this one can only be a new
    // start after the full-screen run.
    restarted = events.nextPreview().value_or(SIZE_MAX);
    return closeWindow(typist, events);
  });
  EXPECT_TRUE(drawing);
  EXPECT_EQ(restarted, astrevo);
}

// A full-screen preview that hangs on its stop is killed: the window still closes.
TEST_F(SettingsWindowTest, AFullScreenPreviewThatIgnoresSigtermIsKilledAndTheWindowCloses) {
  const std::string pidFile = folder_.file("preview.pid");
  fullScreenProgram_ = folder_.file("stubborn-run");
  // The shell ignores SIGTERM, and an ignored signal stays ignored through exec, so sleep ignores
  // it too and keeps the process id that $$ wrote. The id is written to a file of another name and
  // then moved, so that a reader never finds it half written.
  std::ofstream(fullScreenProgram_)
      << "#!/bin/sh\ntrap '' TERM\necho $$ >" << pidFile << ".new && mv " << pidFile << ".new "
      << pidFile << "\nexec sleep 1000\n";
  std::filesystem::permissions(fullScreenProgram_, std::filesystem::perms::owner_all);
  pid_t preview = 0;
  std::atomic<bool> closed{false};
  bool rescued = false;
  // Outside the script, because it has to outlast it: it watches over the closing that begins once
  // the script has returned.
  std::thread rescue;
  runWhile([&](Typist& typist, Events& events) {
    if (!opened(events)) return false;
    typist.click(events.layout.window, events.layout.fullScreen.x, events.layout.fullScreen.y);
    if (!dvtest::waitUntil([&] { return !dvtest::readFile(pidFile).empty(); })) return false;
    preview = std::stoi(dvtest::readFile(pidFile));
    // Else a window that waits for ever would hold the test with it.
    rescue = std::thread([&] {
      // If the window has not closed within waitUntil's limit, the preview is killed from here,
      // which ends the window's wait and turns a hang into a failed expectation.
      if (dvtest::waitUntil([&] { return closed.load(); })) return;
      rescued = true;
      kill(preview, SIGKILL);
    });
    return true;  // and the window is closed
  });
  closed = true;
  // Joined before the assertion below: a fatal failure would return with the thread still
  // joinable, and its destructor would then end the whole program. The join also makes rescued
  // readable without a lock.
  if (rescue.joinable()) rescue.join();
  ASSERT_NE(preview, 0);
  EXPECT_FALSE(rescued) << "the window waited for a preview that ignored SIGTERM";
  EXPECT_FALSE(dvtest::processRuns(preview));
}

// A full-screen Ledwink drives the real lights; killed, it leaves them for the window
// to put back.
TEST_F(SettingsWindowTest, AFullScreenPreviewThatIsKilledIsSaidAndItsLightsPutBack) {
  // Each keyboard has a state file of its own: dormivue-leds-KEYBOARD.state.
  const auto lightsStateLeft = [] {
    for (const auto& entry : std::filesystem::directory_iterator(dvtest::privateRuntimeDir())) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with("dormivue-leds-") && name.ends_with(".state")) return true;
    }
    return false;
  };
  std::string said;
  runWhile([&](Typist& typist, Events& events) {
    if (!opened(events) || !select(typist, events, ledwink)) return false;
    typist.click(events.layout.window, events.layout.fullScreen.x, events.layout.fullScreen.y);
    // The state file shows that the saver has taken over the lights. Killed any earlier, it would
    // leave nothing to put back.
    if (!dvtest::waitUntil(lightsStateLeft)) return false;
    const pid_t preview = dvtest::saverOf(getpid(), "run");
    // Zero means that no such process was found, and kill with 0 would signal this test's own
    // process group.
    if (preview == 0) return false;
    kill(preview, SIGKILL);
    const auto status = events.next(Event::Kind::status);
    said = status ? status->text : "";
    return events.nextPreview() == ledwink && closeWindow(typist, events);
  });
  EXPECT_EQ(said,
            "The full-screen preview was killed by signal 9 (Killed) (its messages are on the "
            "terminal); the keyboard lights are back as they were");
  // The file is gone once the lights have been put back, so none may be left for any keyboard.
  EXPECT_FALSE(lightsStateLeft()) << "the lights were left as the preview set them";
}

TEST_F(SettingsWindowTest, AModuleThatCannotBeLoadedShowsWhyAndCannotBeTicked) {
  const std::string extra = folder_.file("modules");
  std::filesystem::create_directory(extra);
  std::ofstream(extra + "/broken.so") << "no library";
  // The test expects the first folder's modules ahead of the build's: broken is row 0, though by
  // name alone it would come after bounce. Each of the build's rows moves down by one.
  setenv("DORMIVUE_MODULE_PATH", (extra + ":" + DV_MODULE_DIR).c_str(), 1);
  SettingsLayout layout;
  runWhile([&](Typist& typist, Events& events) {
    // The first module that loads is previewed: the one after the broken one.
    if (events.nextPreview() != 1u || !events.next(Event::Kind::shown)) return false;
    layout = events.layout;
    return closeWindow(typist, events);
  });
  ASSERT_EQ(layout.rows.size(), 1 + std::size(host::builtModules));
  EXPECT_EQ(layout.rows[0].title, "broken");
  EXPECT_FALSE(layout.rows[0].checkable);
  EXPECT_FALSE(layout.rows[0].checked);
  // Only the beginning is fixed; the rest is the loader's reason, which names a path.
  EXPECT_EQ(layout.rows[0].description.rfind("Not loadable: cannot load module ", 0), 0u)
      << layout.rows[0].description;
  EXPECT_EQ(layout.rows[1 + caromel].title, "Caromel");
  EXPECT_TRUE(layout.rows[1 + caromel].checkable);
}

TEST_F(SettingsWindowTest, AnEnabledStateThatCannotBeStoredSaysWhyAndStaysAsItWas) {
  std::string state;
  runWhile([&](Typist& typist, Events& events) {
    if (!opened(events)) return false;
    dv::injectFault(dv::Fault::profileWrite, 1);
    const SettingsLayout::Point box = events.layout.rows[caromel].checkBox;
    typist.click(events.layout.window, box.x, box.y);
    // Kept and not returned at once, so that the stored state is looked up even when the message
    // was wrong.
    const bool said = statusSays(events, "Caromel was not stored as disabled: an injected fault");
    state = listedState("bounce");
    return said && closeWindow(typist, events);
  });
  dv::clearFaults();
  EXPECT_EQ(state, "enabled");
}

// OK's values are stored, or said not to be, and the preview starts again either way.
TEST_F(SettingsWindowTest, ConfigureThenOkStoresTheValuesOrSaysWhyNotAndRestartsThePreview) {
  const struct {
    bool storeFails;
    std::string starCount;  // typed into the dialog
    const char* said;
  } cases[] = {{false, "20", "Astrevo: stored"},
               {true, "30", "Astrevo: not stored: an injected fault"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    std::vector<size_t> previews;
    bool said = false;
    runWhile([&](Typist& typist, Events& events) {
      if (!opened(events) || !select(typist, events, astrevo)) return false;
      typist.click(events.layout.window, events.layout.configure.x, events.layout.configure.y);
      const auto dialog = events.next(Event::Kind::dialog);
      if (!dialog) return false;
      // After the dialog has opened, so that it is OK's write that fails.
      if (c.storeFails) dv::injectFault(dv::Fault::profileWrite, 1);
      typist.focus(dialog->window);
      typist.type(c.starCount);
      if (!typist.pressAndWaitUnmapped(dialog->window, XK_Return)) return false;
      // The status before the preview, as the window reports them; the other way round the status
      // would be lost.
      said = statusSays(events, c.said);
      previews.push_back(events.nextPreview().value_or(SIZE_MAX));
      return closeWindow(typist, events);
    });
    dv::clearFaults();
    EXPECT_TRUE(said);
    EXPECT_EQ(previews, std::vector<size_t>{astrevo});
    const std::string shown = dvtest::runDormivue(folder_, {"profile"}).out;
    // Found must equal stored: starCount=20 has to be there after the first case, and starCount=30
    // must not be after the second.
    EXPECT_EQ(shown.find("starCount=" + c.starCount) != std::string::npos, !c.storeFails) << shown;
  }
}
