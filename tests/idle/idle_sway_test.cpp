// `dormivue idle` under a headless sway of the test's own, as sway's client user: sway
// 1.7 offers org_kde_kwin_idle. The saver starts after the timeout, a key typed with
// wtype stops it and the next quiet spell starts it again; an idle inhibitor on a
// visible surface holds it back; a stop ends both; the compositor's end ends idle.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <thread>

#include "program_run.h"
#include "saver_process.h"
#include "sway_server.h"

namespace {

using dvtest::saverOf;
using dvtest::ScratchFolder;

class IdleSway : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!sway_.missing().empty()) GTEST_SKIP() << sway_.missing();
    ASSERT_TRUE(sway_.error().empty()) << sway_.error();
  }
  pid_t startIdle() {
    auto env = sway_.clientEnvironment();
    env["USER_INI"] = sway_.clientFolder() + "/profile.db";
    env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=/nonexistent/bus";
    env["DORMIVUE_TEST"] = "1";
    env["DORMIVUE_IDLE_TIMEOUT_SECONDS"] = "1";
    env["SDL_AUDIODRIVER"] = "dummy";
    dvtest::ChildSetup setup;
    setup.unprivileged = true;
    return dvtest::startDormivueWith(folder_, {"idle", "--module", dvtest::boxmoverPath()}, setup,
                                     env);
  }
  bool said(const std::string& text) const {
    return dvtest::readFile(folder_.file(".stderr")).find(text) != std::string::npos;
  }
  std::string runtimeFile(const char* name) {
    return sway_.clientEnvironment().at("XDG_RUNTIME_DIR") + "/" + name;
  }

  dvtest::SwayServer sway_{{{800, 600}}};
  ScratchFolder folder_;
};

const char* const watching =
    "dormivue: idle: watching org_kde_kwin_idle; the saver starts after 1 s without input\n";

TEST_F(IdleSway, StartsWhenQuietAKeyStopsItAndTheNextQuietSpellStartsItAgain) {
  const pid_t daemon = startIdle();
  ASSERT_TRUE(dvtest::waitUntil([&] { return saverOf(daemon) != 0; }))
      << dvtest::readFile(folder_.file(".stderr"));
  const pid_t first = saverOf(daemon);
  EXPECT_EQ(sway_.runClient({"wtype", "a"}), 0);
  ASSERT_TRUE(dvtest::waitUntil([&] { return saverOf(daemon) != first; }));
  ASSERT_TRUE(dvtest::waitUntil([&] { return saverOf(daemon) != 0; }));
  const pid_t second = saverOf(daemon);
  EXPECT_NE(second, first);
  // A stop during a saver ends both, and no lights are left to put back.
  kill(daemon, SIGTERM);
  const auto result = dvtest::waitDormivue(folder_, daemon);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_NE(kill(second, 0), 0) << "the saver outlived its daemon";
  EXPECT_NE(access(runtimeFile("dormivue-leds.state").c_str(), F_OK), 0);
  EXPECT_TRUE(result.err.starts_with(watching)) << result.err;
  EXPECT_EQ(result.err.find("dormivue: the saver"), std::string::npos) << result.err;
}

// Nothing to wait for shows that a saver stays away: the inhibitor is held four times
// the timeout, and the saver must start once it has let go.
TEST_F(IdleSway, AnIdleInhibitorOnAVisibleSurfaceHoldsTheSaverBack) {
  const std::string ready = sway_.clientFolder() + "/inhibiting";
  std::thread inhibitor([&] { sway_.runClient({DV_INHIBITOR_CLIENT, ready}, 6); });
  ASSERT_TRUE(dvtest::waitUntil([&] { return access(ready.c_str(), F_OK) == 0; }));
  const pid_t daemon = startIdle();
  ASSERT_TRUE(dvtest::waitUntil([&] { return said(watching); }));
  bool started = false;
  for (int i = 0; i < 200 && !started; ++i) {
    started = saverOf(daemon) != 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_FALSE(started) << "the saver started under an idle inhibitor";
  inhibitor.join();
  EXPECT_TRUE(dvtest::waitUntil([&] { return saverOf(daemon) != 0; }));
  kill(daemon, SIGTERM);
  EXPECT_EQ(dvtest::waitDormivue(folder_, daemon).exitCode, 0);
}

TEST_F(IdleSway, TheCompositorGoingAwayEndsIdleWithOneLine) {
  const pid_t daemon = startIdle();
  ASSERT_TRUE(dvtest::waitUntil([&] { return said(watching); }));
  sway_.kill();
  const auto result = dvtest::waitDormivue(folder_, daemon);
  EXPECT_EQ(result.exitCode, 1);
  const auto lines = dvtest::lines(result.err);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "dormivue: the Wayland compositor went away; idle ends");
}

}  // namespace
