/*
 * Checks how a keyboard lights backend is chosen, taken and given back, against an X display of
 * the tests' own. Opening decides whether a backend can be had at all; a null result means
 * simulated lights, in some cases with a notice. Who owns the real lights is settled later, at the
 * first write, and shows in a state file that lasts as long as the owner does. The tests therefore
 * follow one path, open, write, destroy or kill, and compare that file and the display's
 * indicators after each step. The fixture turns the lights off and removes the file before each
 * test that uses it.
 */
#include "lights_choice.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <thread>
#include <vector>

#include "x11_fixture.h"
#include "x11_lights.h"

namespace {

using dv::LightState;

// Sets or unsets an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old value is copied because setenv may overwrite the storage that getenv points to. An
    // empty optional means the variable was unset, which differs from set but empty.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  // Kept as a pointer, so the name must outlive the scope; the callers pass literals.
  const char* name_;
  std::optional<std::string> old_;
};

using LightsChoice = X11Display;

// The lines a backend says when the module first sets the lights.
struct LateNotices {
  std::vector<std::string> lines;
  // The sink holds this object's address, so a LateNotices has to outlive the backend it is given
  // to. The tests declare it before their backends, which are then destroyed first.
  host::leds::LightsNotice sink() {
    return [this](const std::string& line) { lines.push_back(line); };
  }
};

// Opens with the real clock. The wait bounds how long the first write waits for another owner, and
// its default is zero.
std::unique_ptr<dv::KeyboardBackend> openLights(const char* kind, std::string& notice,
                                                LateNotices& late,
                                                std::chrono::milliseconds wait = {}) {
  return host::leds::openLights(kind, false, notice, late.sink(), wait);
}

TEST_F(LightsChoice, RealLightsThatCannotBeHadFallBackWithOneNotice) {
  struct Case {
    const char* kind;
    bool virtualClock;
    const char* display;  // null: unset
    const char* wayland;
    const char* notice;  // null: none expected
  };
  // Copied, since the loop below changes DISPLAY while the cases still point at this text. The
  // suite's set-up has set the variable whenever this body runs.
  const std::string x11 = std::getenv("DISPLAY");
  // Simulated lights that were asked for, or that "auto" picks under a virtual clock, need no
  // notice; a real kind asked for by name does. An empty DISPLAY beside a Wayland display is
  // answered like an unset one.
  const Case cases[] = {
      {"simulated", false, x11.c_str(), nullptr, nullptr},
      {"auto", true, x11.c_str(), nullptr, nullptr},
      {"x11", true, x11.c_str(), nullptr, "virtual clock"},
      {"console", true, x11.c_str(), nullptr, "virtual clock"},
      {"blinkenlights", false, x11.c_str(), nullptr, "unknown keyboard lights"},
      {"x11", false, nullptr, nullptr, "DISPLAY is not set"},
      {"x11", false, ":98765", nullptr, ":98765"},
      {"auto", false, nullptr, "wayland-0", "Wayland"},
      {"x11", false, "", "wayland-0", "Wayland"},
      {"console", false, x11.c_str(), nullptr, "terminal"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.kind << " virtual " << c.virtualClock << " DISPLAY "
                                      << (c.display ? c.display : "-"));
    // Both variables go back at the end of each pass, so no case sees the settings of the one
    // before.
    ScopedEnv display("DISPLAY", c.display);
    ScopedEnv wayland("WAYLAND_DISPLAY", c.wayland);
    std::string notice;
    // No sink is needed, because each case is refused at opening and nothing is ever written.
    auto lights = host::leds::openLights(c.kind, c.virtualClock, notice, nullptr);
    EXPECT_EQ(lights, nullptr);
    if (c.notice == nullptr) {
      EXPECT_EQ(notice, "");
    } else {
      EXPECT_NE(notice.find(c.notice), std::string::npos) << notice;
      EXPECT_NE(notice.find("simulated lights"), std::string::npos) << notice;
      EXPECT_EQ(notice.find('\n'), std::string::npos) << notice;
    }
    EXPECT_FALSE(stateFileExists());
  }
}

// Reading takes nothing; the first set takes the lights, and a second process that sets
// them meanwhile goes on with simulated ones, said once.
TEST_F(LightsChoice, TheLightsAreTakenAtTheFirstSetByOneProcessAtATime) {
  // With an X display at hand "auto" must behave just as "x11" does. The last backend of a pass
  // ends with the loop body, which frees the lights for the next pass.
  for (const char* kind : {"x11", "auto"}) {
    SCOPED_TRACE(kind);
    std::string notice;
    LateNotices late;
    auto first = openLights(kind, notice, late);
    ASSERT_NE(first, nullptr) << notice;
    EXPECT_EQ(notice, "");
    EXPECT_STREQ(first->name(), "x11");
    LightState read;
    EXPECT_TRUE(first->readLights(read));
    EXPECT_FALSE(stateFileExists());

    // One that only reads leaves the lights to the next.
    auto looker = openLights("x11", notice, late);
    ASSERT_NE(looker, nullptr) << notice;
    EXPECT_TRUE(looker->readLights(read));

    // The members of LightState stand in the order caps, scroll, num, so this lights Caps Lock
    // alone.
    ASSERT_TRUE(first->writeLights(LightState{true, false, false}));
    EXPECT_TRUE(stateFileExists());
    EXPECT_TRUE(indicatorOn("Caps Lock"));

    // Opening succeeds although the lights are taken, since ownership is not asked about until the
    // write. The writes then succeed too, on simulated lights, and the name changes to match.
    auto second = openLights("x11", notice, late);
    ASSERT_NE(second, nullptr) << notice;
    EXPECT_TRUE(second->writeLights(LightState{false, true, false}));
    EXPECT_TRUE(second->writeLights(LightState{false, false, true}));
    EXPECT_STREQ(second->name(), "simulated");
    // Two writes, one line: the notice belongs to the switch to simulated lights, not to each
    // write.
    ASSERT_EQ(late.lines.size(), 1u);
    EXPECT_NE(late.lines[0].find("another Dormivue process"), std::string::npos) << late.lines[0];
    EXPECT_NE(late.lines[0].find("simulated lights"), std::string::npos) << late.lines[0];
    EXPECT_TRUE(second->readLights(read));
    EXPECT_TRUE(read.num && !read.caps);  // its own, simulated
    EXPECT_TRUE(indicatorOn("Caps Lock"));
    EXPECT_FALSE(indicatorOn("Num Lock"));
    // The end of a backend that does not own the lights must leave the owner's state file in
    // place, or the owner's saved state would be lost to a later restore.
    second.reset();
    looker.reset();
    EXPECT_TRUE(stateFileExists());

    // The owner's end puts back the state from before its first write, here all lights off, and
    // removes the file.
    first.reset();
    EXPECT_FALSE(stateFileExists());
    EXPECT_FALSE(indicatorOn("Caps Lock"));
    late.lines.clear();
    auto third = openLights("x11", notice, late);
    ASSERT_NE(third, nullptr) << notice;
    EXPECT_TRUE(third->writeLights(LightState{false, false, true}));
    EXPECT_TRUE(late.lines.empty());
  }
}

TEST_F(LightsChoice, ALockLetGoOfWhileWaitingIsTaken) {
  std::string notice;
  LateNotices late;
  auto first = openLights("x11", notice, late);
  ASSERT_NE(first, nullptr) << notice;
  ASSERT_TRUE(first->writeLights(LightState{true, false, false}));
  // The wait is given at opening but spent in the first write, which finds the lock still held.
  auto second = openLights("x11", notice, late, std::chrono::seconds(30));
  ASSERT_NE(second, nullptr) << notice;
  // The thread uses the pointer by reference, so this function leaves it alone until the join.
  std::thread ending([&first] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    first.reset();
  });
  // The bound is far above the owner's end, so that a slow machine still sees it go.
  EXPECT_TRUE(second->writeLights(LightState{false, true, false}));
  // Nothing between the thread's start and this join may return early: destroying a thread that
  // was not joined ends the program.
  ending.join();
  EXPECT_TRUE(late.lines.empty());
  EXPECT_STREQ(second->name(), "x11");
  EXPECT_TRUE(indicatorOn("Scroll Lock"));
}

// A child that takes the lights, lights them all and is killed before it can put
// anything back.
void killedRun() {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // The child leaves by the signal or by _exit, so it never returns into the test framework to run
  // the remaining tests a second time.
  if (child == 0) {
    std::string notice;
    auto lights = host::leds::openLights("x11", false, notice, nullptr);
    if (lights == nullptr || !lights->writeLights(LightState{true, true, true})) _exit(1);
    raise(SIGKILL);
    _exit(2);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Asking for the signal itself tells a killed child from one that could not light the lights and
  // left with code 1.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;
}

TEST_F(LightsChoice, TheStateOfAKilledRunComesBack) {
  // The arguments here are caps, num, scroll, unlike LightState: Num Lock starts on, the other two
  // off.
  setStartState(false, true, false);
  // Both are compared later, because an indicator can be lit without its modifier being locked.
  const unsigned leds = ledMask(), locked = lockedMods();

  killedRun();
  EXPECT_TRUE(indicatorOn("Caps Lock"));
  EXPECT_TRUE(indicatorOn("Scroll Lock"));
  ASSERT_TRUE(stateFileExists());
  std::string message;
  EXPECT_TRUE(host::leds::restoreSavedLights(message)) << message;
  EXPECT_EQ(ledMask(), leds);
  EXPECT_EQ(lockedMods(), locked);
  EXPECT_FALSE(stateFileExists());

  // The next one to take the lights puts a killed run's state back before it saves its own.
  killedRun();
  std::string notice;
  LateNotices late;
  auto lights = openLights("x11", notice, late);
  ASSERT_NE(lights, nullptr) << notice;
  ASSERT_TRUE(lights->writeLights(LightState{true, false, false}));
  EXPECT_TRUE(late.lines.empty());
  // Had the write saved the killed run's lights as its own start state, this would bring back all
  // three lit instead of Num Lock alone.
  lights.reset();
  EXPECT_EQ(ledMask(), leds);
  EXPECT_EQ(lockedMods(), locked);
}

TEST_F(LightsChoice, RestoreCommandWithoutOrWithADamagedStateFile) {
  std::string message;
  // Having nothing to restore counts as success, with a message that says so.
  EXPECT_TRUE(host::leds::restoreSavedLights(message));
  EXPECT_NE(message.find("no keyboard lights state"), std::string::npos) << message;

  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // restore reads it. The display line lacks its value.
  std::ofstream(stateFile()) << "backend x11\ndisplay\n";
  EXPECT_FALSE(host::leds::restoreSavedLights(message));
  EXPECT_NE(message.find("damaged"), std::string::npos) << message;
  EXPECT_TRUE(stateFileExists());

  // Opening the stream empties the file first, so this replaces the earlier text.
  std::ofstream(stateFile()) << "\x01\x02 rubbish";
  EXPECT_FALSE(host::leds::restoreSavedLights(message));
  EXPECT_NE(message.find("damaged"), std::string::npos) << message;
}

TEST_F(LightsChoice, RestoreCommandLeavesALiveOwnerAlone) {
  std::string notice;
  LateNotices late;
  auto lights = openLights("x11", notice, late);
  ASSERT_NE(lights, nullptr) << notice;
  ASSERT_TRUE(lights->writeLights(LightState{true, false, false}));
  std::string message;
  // Owner and restore run in the same process here, so the refusal cannot rest on comparing
  // process ids.
  EXPECT_FALSE(host::leds::restoreSavedLights(message));
  EXPECT_NE(message.find("another Dormivue process"), std::string::npos) << message;
  EXPECT_TRUE(stateFileExists());
}

TEST(KeyboardOfDisplay, OneNameForEachServer) {
  // The screen number after the dot is dropped and "unix" counts as local, so names of one server
  // agree. Characters such as the slash become underscores, as in "a/b:3".
  const std::pair<const char*, const char*> cases[] = {
      {":0", "x11-0"},        {":0.1", "x11-0"},
      {"unix:12", "x11-12"},  {"far.example:2.0", "x11-far.example-2"},
      {"a/b:3", "x11-a_b-3"}, {"nonsense", "x11-nonsense"},
      {":x", "x11-_x"},
  };
  for (const auto& [display, keyboard] : cases) {
    EXPECT_EQ(host::leds::keyboardOfDisplay(display), keyboard) << display;
  }
}

}  // namespace
