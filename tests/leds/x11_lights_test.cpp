/*
 * Tests the X11 backend with both of its methods, lightsAlone and lockState, against the fixture's
 * server. A test sets a start state, opens a backend, writes lights and then compares the
 * indicator and locked modifier masks seen through the fixture's own connection. The state found
 * at opening must come back by restore, by destruction, or from the savedState text over a
 * different connection.
 */
#include "x11_lights.h"

#include <gtest/gtest.h>

#include "x11_fixture.h"

namespace {

using dv::LightState;
using host::leds::X11Method;

const X11Method methods[] = {X11Method::lightsAlone, X11Method::lockState};

const char* methodName(X11Method method) {
  return method == X11Method::lightsAlone ? "lightsAlone" : "lockState";
}

std::unique_ptr<host::leds::RealLights> open(X11Method method) {
  std::string error;
  auto lights = host::leds::openX11Lights(nullptr, method, error);
  // Does not stop the test, since a fatal assertion needs a void function; callers check for null
  // themselves.
  EXPECT_NE(lights, nullptr) << error;
  return lights;
}

using X11Lights = X11Display;

TEST_F(X11Lights, SetsAndReadsBackEachIndicator) {
  // The last two cases switch everything on and then everything off again, so each lamp is also
  // seen going dark.
  const LightState cases[] = {{true, false, false},
                              {false, true, false},
                              {false, false, true},
                              {true, true, true},
                              {false, false, false}};
  for (X11Method method : methods) {
    auto lights = open(method);
    ASSERT_NE(lights, nullptr);
    for (const LightState& wanted : cases) {
      SCOPED_TRACE(::testing::Message() << methodName(method) << " caps " << wanted.caps
                                        << " scroll " << wanted.scroll << " num " << wanted.num);
      ASSERT_TRUE(lights->writeLights(wanted));
      LightState read;
      ASSERT_TRUE(lights->readLights(read));
      EXPECT_EQ(read.caps, wanted.caps);
      EXPECT_EQ(read.scroll, wanted.scroll);
      EXPECT_EQ(read.num, wanted.num);
      // Read through the fixture's connection, so the backend's own answer is not the only
      // evidence.
      EXPECT_EQ(indicatorOn("Caps Lock"), wanted.caps);
      EXPECT_EQ(indicatorOn("Scroll Lock"), wanted.scroll);
      EXPECT_EQ(indicatorOn("Num Lock"), wanted.num);
      // The lock state that typing depends on is left alone wherever possible.
      if (method == X11Method::lightsAlone) {
        // SetUp unlocked Caps and Num Lock, and this method must not lock them. With lockState the
        // modifiers may change, so nothing is checked there.
        EXPECT_EQ(lockedMods(), 0u);
      }
    }
    std::string message;
    EXPECT_TRUE(lights->restore(message)) << message;
  }
}

TEST_F(X11Lights, RestorePutsBackTheExactStartState) {
  struct Start {
    bool caps, num, scroll;
  };
  const Start starts[] = {{false, false, false}, {true, false, false}, {false, true, false},
                          {false, false, true},  {true, true, true},   {true, false, true}};
  for (X11Method method : methods) {
    for (const Start& start : starts) {
      SCOPED_TRACE(::testing::Message() << methodName(method) << " caps " << start.caps << " num "
                                        << start.num << " scroll " << start.scroll);
      setStartState(start.caps, start.num, start.scroll);
      const unsigned leds = ledMask(), locked = lockedMods();
      auto lights = open(method);
      ASSERT_NE(lights, nullptr);
      ASSERT_TRUE(lights->writeLights(LightState{}));
      // The opposite of the start state, in LightState's order: a start with caps alone on gives
      // caps off, scroll and num on. As the second write, it also shows that restore goes back to
      // the state at opening and not to the one before the last write.
      ASSERT_TRUE(lights->writeLights(LightState{!start.caps, !start.scroll, !start.num}));
      std::string message;
      EXPECT_TRUE(lights->restore(message)) << message;
      // The whole masks are compared, so a change to any other indicator or modifier would show
      // too.
      EXPECT_EQ(ledMask(), leds);
      EXPECT_EQ(lockedMods(), locked);
      // The destructor after a restore changes nothing more.
      lights.reset();
      EXPECT_EQ(ledMask(), leds);
      EXPECT_EQ(lockedMods(), locked);
    }
  }
}

TEST_F(X11Lights, DestroyingTheBackendRestores) {
  setStartState(false, true, false);
  const unsigned leds = ledMask(), locked = lockedMods();
  auto lights = open(X11Method::lightsAlone);
  ASSERT_NE(lights, nullptr);
  // Caps and scroll on, num off: each lamp differs from the start, so the destructor has all three
  // to put back.
  ASSERT_TRUE(lights->writeLights(LightState{true, true, false}));
  lights.reset();
  EXPECT_EQ(ledMask(), leds);
  EXPECT_EQ(lockedMods(), locked);
}

TEST_F(X11Lights, SavedStateRestoresFromAnotherConnection) {
  setStartState(true, false, true);
  const unsigned leds = ledMask(), locked = lockedMods();
  for (X11Method method : methods) {
    SCOPED_TRACE(methodName(method));
    auto lights = open(method);
    ASSERT_NE(lights, nullptr);
    // Taken before the write, and plain text, so it can be used without the backend that made it.
    const std::string saved = lights->savedState();
    ASSERT_TRUE(lights->writeLights(LightState{false, false, true}));
    // As after a crash: the backend's connection is gone without putting anything back.
    std::string message;
    ASSERT_TRUE(host::leds::restoreX11Lights(saved, message)) << message;
    EXPECT_EQ(ledMask(), leds);
    EXPECT_EQ(lockedMods(), locked);
    // Destroyed only after the comparison: the destructor restores too and would hide a failure of
    // restoreX11Lights.
    lights.reset();
  }
}

TEST_F(X11Lights, DamagedSavedStateIsRefused) {
  const std::string damaged[] = {"", "backend x11\n", "backend x11\ndisplay :0\nmethod odd\n",
                                 "backend x11\ndisplay :0\nmethod lockState\nleds 1\nlocked 0\n"
                                 "light 9 0 0 0 0 0 0 0 0 0 0\n"};
  for (const std::string& text : damaged) {
    std::string message;
    EXPECT_FALSE(host::leds::restoreX11Lights(text, message)) << text;
    // The text itself must be blamed, even where it names a display that might not answer.
    EXPECT_NE(message.find("damaged"), std::string::npos) << text;
  }
}

// A plain TEST, as it needs no running server.
TEST(X11LightsOpen, NoDisplayIsReported) {
  std::string error;
  auto lights = host::leds::openX11Lights(":98765", X11Method::lightsAlone, error);
  EXPECT_EQ(lights, nullptr);
  EXPECT_NE(error.find(":98765"), std::string::npos) << error;
}

}  // namespace
