/*
 * Checks how openLights picks between real and simulated lights, and how the lock and the state
 * file protect the real ones. A null result means simulated lights, with a notice when the user
 * should know why. A successful opener holds the lock and keeps a state file until it is
 * destroyed; if it is killed, the file stays, and restoreSavedLights or the next opener puts the
 * old state back. The tests use the fixture's display and runtime folder and look at the result
 * through its separate connection.
 */
#include "lights_choice.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <thread>

#include "x11_fixture.h"

namespace {

using dv::LightState;

// Sets or unsets an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // Copied, because the pointer from getenv may no longer be valid once setenv or unsetenv has
    // run.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    // A variable that was unset before is unset again, not left as an empty string.
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

using LightsChoice = X11Display;

TEST_F(LightsChoice, RealLightsThatCannotBeHadFallBackWithOneNotice) {
  struct Case {
    const char* kind;
    bool virtualClock;
    const char* display;  // null: unset
    const char* wayland;
    const char* notice;  // null: none expected
  };
  // A copy, since the loop below changes DISPLAY while the cases still point to this text.
  const std::string x11 = std::getenv("DISPLAY");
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
    ScopedEnv display("DISPLAY", c.display);
    ScopedEnv wayland("WAYLAND_DISPLAY", c.wayland);
    std::string notice;
    auto lights = host::leds::openLights(c.kind, c.virtualClock, notice);
    EXPECT_EQ(lights, nullptr);
    // Simulated lights that were asked for, or that "auto" chooses under a virtual clock, are no
    // surprise and give no notice. Naming "x11" under the same clock does give one.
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

TEST_F(LightsChoice, OnlyOneOpenerDrivesTheRealLights) {
  for (const char* kind : {"x11", "auto"}) {
    SCOPED_TRACE(kind);
    std::string notice;
    auto first = host::leds::openLights(kind, false, notice);
    ASSERT_NE(first, nullptr) << notice;
    EXPECT_EQ(notice, "");
    EXPECT_STREQ(first->name(), "x11");
    EXPECT_TRUE(stateFileExists());

    // Both openers are in one process, so the exclusion must hold there too; POSIX record locks
    // alone would not provide that.
    auto second = host::leds::openLights("x11", false, notice);
    EXPECT_EQ(second, nullptr);
    EXPECT_NE(notice.find("another Dormivue process"), std::string::npos) << notice;

    // Destroying the owner removes the state file and frees the lock, which the third opener then
    // takes.
    first.reset();
    EXPECT_FALSE(stateFileExists());
    auto third = host::leds::openLights("x11", false, notice);
    EXPECT_NE(third, nullptr) << notice;
  }
}

TEST_F(LightsChoice, ALockLetGoOfWhileWaitingIsTaken) {
  std::string notice;
  auto first = host::leds::openLights("x11", false, notice);
  ASSERT_NE(first, nullptr) << notice;
  // The owner goes after about 100 ms, while the main thread is already waiting in openLights or
  // about to call it.
  std::thread ending([&first] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    first.reset();
  });
  // The bound is far above the owner's end, so that a slow machine still sees it go.
  auto second = host::leds::openLights("x11", false, notice, std::chrono::seconds(30));
  // Joined before the checks, as the thread uses first by reference and a thread still joinable at
  // its destruction ends the program.
  ending.join();
  EXPECT_NE(second, nullptr) << notice;
  EXPECT_EQ(notice, "");
}

// A child that takes the lights, lights them all and is killed before it can put
// anything back.
void killedRun() {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::string notice;
    auto lights = host::leds::openLights("x11", false, notice);
    // _exit skips the exit handlers and static destructors inherited from the test program. Status
    // 1 means the lights could not be taken or set, which the parent tells apart from the kill.
    if (lights == nullptr || !lights->writeLights(LightState{true, true, true})) _exit(1);
    // SIGKILL cannot be caught, so no destructor runs and the state file stays.
    raise(SIGKILL);
    _exit(2);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;
}

TEST_F(LightsChoice, TheStateOfAKilledRunComesBack) {
  // The order here is caps, num, scroll, unlike LightState, which has scroll before num. Num Lock
  // alone is on.
  setStartState(false, true, false);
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

  // The next opener puts a killed run's state back before it saves its own.
  killedRun();
  std::string notice;
  auto lights = host::leds::openLights("x11", false, notice);
  ASSERT_NE(lights, nullptr) << notice;
  // Nothing has been written yet, so the opener itself must have undone the killed run.
  EXPECT_EQ(ledMask(), leds);
  ASSERT_TRUE(lights->writeLights(LightState{true, false, false}));
  lights.reset();
  // Had the opener saved its own state before that repair, this would bring back the killed run's
  // three lit lamps.
  EXPECT_EQ(ledMask(), leds);
  EXPECT_EQ(lockedMods(), locked);
}

TEST_F(LightsChoice, RestoreCommandWithoutOrWithADamagedStateFile) {
  std::string message;
  // SetUp removed the state file, and having nothing to restore counts as success.
  EXPECT_TRUE(host::leds::restoreSavedLights(message));
  EXPECT_NE(message.find("no keyboard lights state"), std::string::npos) << message;

  std::ofstream(stateFile()) << "backend x11\ndisplay\n";
  EXPECT_FALSE(host::leds::restoreSavedLights(message));
  EXPECT_NE(message.find("damaged"), std::string::npos) << message;
  // A file that cannot be understood is kept, not deleted.
  EXPECT_TRUE(stateFileExists());

  std::ofstream(stateFile()) << "\x01\x02 rubbish";
  EXPECT_FALSE(host::leds::restoreSavedLights(message));
  EXPECT_NE(message.find("damaged"), std::string::npos) << message;
}

TEST_F(LightsChoice, RestoreCommandLeavesALiveOwnerAlone) {
  std::string notice;
  auto lights = host::leds::openLights("x11", false, notice);
  ASSERT_NE(lights, nullptr) << notice;
  std::string message;
  EXPECT_FALSE(host::leds::restoreSavedLights(message));
  EXPECT_NE(message.find("another Dormivue process"), std::string::npos) << message;
  // The owner still needs its file in case it is killed later.
  EXPECT_TRUE(stateFileExists());
}

}  // namespace
