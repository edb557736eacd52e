// `dormivue idle` under a headless sway of the test's own, as sway's client user: sway
// 1.7 offers org_kde_kwin_idle. The saver starts after the timeout, a key typed with
// wtype stops it and the next quiet spell starts it again; an idle inhibitor on a
// visible surface holds it back; a stop ends both; the compositor's end ends idle. With
// --off-after, the outputs are asked down while the saver shows and up again at input.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <thread>

#include "program_run.h"
#include "saver_process.h"
#include "sway_server.h"

namespace {

using dvtest::saverOf;
using dvtest::ScratchFolder;

class IdleSway : public ::testing::Test {
 protected:
  explicit IdleSway(const std::vector<std::pair<int, int>>& outputs = {{800, 600}},
                    dvtest::SwayServer::Log log = dvtest::SwayServer::Log::errors)
      : sway_(outputs, log) {}
  void SetUp() override {
    if (!sway_.missing().empty()) GTEST_SKIP() << sway_.missing();
    ASSERT_TRUE(sway_.error().empty()) << sway_.error();
  }
  pid_t startIdle(const std::map<std::string, std::string>& more = {}) {
    auto env = sway_.clientEnvironment();
    env.insert(more.begin(), more.end());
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
  std::string runtimeFolder() const { return sway_.clientEnvironment().at("XDG_RUNTIME_DIR"); }

  dvtest::SwayServer sway_;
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
  EXPECT_EQ(result.signal, SIGTERM) << result.exitCode;  // the stop signal ends it, as it ends run
  EXPECT_NE(kill(second, 0), 0) << "the saver outlived its daemon";
  for (const auto& entry : std::filesystem::directory_iterator(runtimeFolder())) {
    EXPECT_FALSE(entry.path().filename().string().starts_with("dormivue-leds-")) << entry.path();
  }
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
  EXPECT_EQ(dvtest::waitDormivue(folder_, daemon).signal, SIGTERM);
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

// Headless sway 1.7 cannot power an output down: wlroots 0.15's headless backend takes
// no commit that disables one ("Unsupported output state fields: 0x8"), so sway's commit
// fails, no mode event confirms the request, and get_outputs keeps "dpms": true. What is
// seen is each request's arrival: sway's debug log says when it turns an output off or
// on, and idle says which outputs the compositor left on.
class IdleSwayPower : public IdleSway {
 protected:
  IdleSwayPower() : IdleSway({{800, 600}, {640, 480}}, dvtest::SwayServer::Log::debug) {}
  pid_t startIdle() { return IdleSway::startIdle({{"DORMIVUE_IDLE_OFF_AFTER_SECONDS", "3"}}); }
  // How often sway has turned the output off (or on) since the log was `from` long.
  int turned(const char* how, const char* output, size_t from = 0) const {
    const std::string log = sway_.log();
    const std::string line = std::string("Turning ") + how + " output " + output + "\n";
    int count = 0;
    for (size_t at = log.find(line, from); at != std::string::npos; at = log.find(line, at + 1)) {
      ++count;
    }
    return count;
  }
  bool turnedBoth(const char* how, int times, size_t from) const {
    return turned(how, "HEADLESS-1", from) == times && turned(how, "HEADLESS-2", from) == times;
  }
};

const char* const leftOn =
    "dormivue: the compositor left HEADLESS-1, HEADLESS-2 on: it did not confirm powering down\n";

TEST_F(IdleSwayPower, TheOutputsAreAskedDownWhileTheSaverShowsAndUpAtTheFirstKeyAndAtTheEnd) {
  const pid_t daemon = startIdle();
  ASSERT_TRUE(dvtest::waitUntil([&] { return saverOf(daemon) != 0; }))
      << dvtest::readFile(folder_.file(".stderr"));
  const pid_t saver = saverOf(daemon);
  EXPECT_EQ(turned("off", "HEADLESS-1"), 0) << "off before the off-after time";
  ASSERT_TRUE(dvtest::waitUntil([&] { return said(leftOn); }))
      << dvtest::readFile(folder_.file(".stderr"));
  EXPECT_EQ(saverOf(daemon), saver) << "the outputs went off without the saver";
  EXPECT_TRUE(turnedBoth("off", 1, 0));
  EXPECT_NE(sway_.log().find("Failed to commit output HEADLESS-1"), std::string::npos);

  size_t mark = sway_.log().size();
  EXPECT_EQ(sway_.runClient({"wtype", "a"}), 0);
  EXPECT_TRUE(dvtest::waitUntil([&] { return turnedBoth("on", 1, mark); }));
  ASSERT_TRUE(dvtest::waitUntil([&] { return saverOf(daemon) != saver; }));

  // The next saver's off, and a stop while the outputs are off: on again.
  ASSERT_TRUE(dvtest::waitUntil([&] { return turnedBoth("off", 1, mark); }));
  mark = sway_.log().size();
  kill(daemon, SIGTERM);
  const auto result = dvtest::waitDormivue(folder_, daemon);
  EXPECT_EQ(result.signal, SIGTERM) << result.exitCode;
  EXPECT_TRUE(turnedBoth("on", 1, mark));
  const auto lines = dvtest::lines(result.err);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0],
            "dormivue: idle: watching org_kde_kwin_idle; the saver starts after 1 s without "
            "input, the outputs go off 3 s later");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string(leftOn, strlen(leftOn) - 1)), 2)
      << result.err;
  EXPECT_EQ(result.err.find("back on"), std::string::npos) << result.err;
}

// The compositor gives an output's power control to one client at a time: idle lets go
// of it once the outputs are back on, and says so when another program holds it.
TEST_F(IdleSwayPower, AnotherProgramGetsThePowerControlBetweenSaversAndIdleSaysItWasRefused) {
  const pid_t daemon = startIdle();
  ASSERT_TRUE(dvtest::waitUntil([&] { return said(leftOn); }))
      << dvtest::readFile(folder_.file(".stderr"));
  const std::string ready = sway_.clientFolder() + "/holding";
  const std::string stop = sway_.clientFolder() + "/stop";
  std::thread holder([&] { sway_.runClient({DV_POWER_HOLDER_CLIENT, ready, stop}, 120); });
  EXPECT_EQ(sway_.runClient({"wtype", "a"}), 0);
  EXPECT_TRUE(dvtest::waitUntil([&] { return access(ready.c_str(), F_OK) == 0; }))
      << "idle kept the power control after the outputs came back on";
  EXPECT_TRUE(dvtest::waitUntil([&] {
    return said(
        "dormivue: the compositor refused the power control of HEADLESS-1, HEADLESS-2 (another "
        "program may hold it)\n");
  })) << dvtest::readFile(folder_.file(".stderr"));
  close(open(stop.c_str(), O_WRONLY | O_CREAT, 0644));
  holder.join();
  kill(daemon, SIGTERM);
  EXPECT_EQ(dvtest::waitDormivue(folder_, daemon).signal, SIGTERM);
}

}  // namespace
