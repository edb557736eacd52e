// `dormivue idle` under a real headless mutter (GNOME's compositor) on its private session
// bus. mutter 43 offers neither Wayland idle protocol, so idle, which asks the compositor
// first, must take GNOME's idle monitor. The saver starts once mutter has counted the
// timeout without input, as a full-screen window of its own on each monitor; input from a
// remote-desktop session, a pointer's or a key's, stops it and the next quiet spell starts
// it again; a stop ends both. Every client is run with WAYLAND_DEBUG=client, so that what
// the daemon found on the compositor and what windows the saver got show in its output.
#include <gtest/gtest.h>
#include <signal.h>

#include <functional>
#include <optional>
#include <regex>
#include <set>
#include <utility>

#include "mutter_bus.h"
#include "mutter_server.h"
#include "program_run.h"
#include "saver_process.h"

namespace {

using dvtest::saverOf;
using std::chrono::milliseconds;
using Size = std::pair<int, int>;

const std::vector<Size> monitors{{640, 480}, {800, 600}};
constexpr milliseconds timeout{2000};

// The daemon's own lines, without the protocol's.
std::vector<std::string> sayings(const std::string& err) {
  std::vector<std::string> said;
  for (const std::string& line : dvtest::lines(err)) {
    if (line.starts_with("dormivue: ")) said.push_back(line);
  }
  return said;
}

// The sizes that the compositor gave the toplevels that asked to be full screen, in one
// saver's protocol lines.
std::set<Size> fullScreenSizes(const std::string& protocol) {
  static const std::regex fullScreen(R"(xdg_toplevel@(\d+)\.set_fullscreen\(wl_output@)");
  static const std::regex configure(R"(xdg_toplevel@(\d+)\.configure\((\d+), (\d+), )");
  std::set<std::string> toplevels;
  std::set<Size> sizes;
  for (const std::string& line : dvtest::lines(protocol)) {
    std::smatch match;
    if (std::regex_search(line, match, fullScreen)) toplevels.insert(match[1]);
    if (std::regex_search(line, match, configure) && toplevels.count(match[1]) != 0) {
      const Size size{std::stoi(match[2]), std::stoi(match[3])};
      if (size != Size{0, 0}) sizes.insert(size);
    }
  }
  return sizes;
}

class IdleOnMutter : public ::testing::Test {
 protected:
  IdleOnMutter() : mutter_(monitors) {}
  void SetUp() override {
    if (mutter_.missing()) GTEST_SKIP() << mutter_.why();
    ASSERT_FALSE(mutter_.socket().empty()) << mutter_.why();
    bus_.emplace(mutter_.busAddress());
    ASSERT_TRUE(bus_->error().empty()) << bus_->error();
  }
  pid_t startIdle(
      std::chrono::seconds quiet = std::chrono::duration_cast<std::chrono::seconds>(timeout)) {
    auto env = mutter_.clientEnvironment();
    env["DORMIVUE_TEST"] = "1";
    env["DORMIVUE_IDLE_TIMEOUT_SECONDS"] = std::to_string(quiet.count());
    env["SDL_AUDIODRIVER"] = "dummy";
    env["WAYLAND_DEBUG"] = "client";
    return dvtest::startDormivue(folder_, {"idle", "--module", dvtest::boxmoverPath()}, env);
  }
  std::string err() const { return dvtest::readFile(folder_.file(".stderr")); }
  // The saver that the daemon started, once it has a full-screen window on every monitor;
  // its protocol lines begin at `mark` in err().
  pid_t saverShowing(pid_t daemon, size_t mark) {
    const std::set<Size> everyMonitor(monitors.begin(), monitors.end());
    EXPECT_TRUE(dvtest::waitUntil([&] { return saverOf(daemon) != 0; })) << err();
    // Read as the saver starts: a start that came too early is not hidden by the time
    // its windows take to show on a loaded machine.
    idleAtStart_ = bus_->idleTime();
    const pid_t saver = saverOf(daemon);
    EXPECT_TRUE(dvtest::waitUntil([&] {
      return fullScreenSizes(err().substr(mark)) == everyMonitor || !dvtest::processRuns(saver);
    }));
    EXPECT_EQ(fullScreenSizes(err().substr(mark)), everyMonitor);
    return saver;
  }
  // Only mutter's own count, as the last saver started: no other input reaches it.
  bool quietForTheTimeout() {
    EXPECT_TRUE(idleAtStart_) << bus_->error();
    return idleAtStart_ && *idleAtStart_ >= timeout;
  }

  dvtest::MutterServer mutter_;
  std::optional<dvtest::MutterBus> bus_;
  std::optional<std::chrono::milliseconds> idleAtStart_;
  dvtest::ScratchFolder folder_;
};

TEST_F(IdleOnMutter, TheMonitorStartsTheSaverOnEveryMonitorInputStopsItAndAStopEndsBoth) {
  // The quiet spell counts from here, not from mutter's start.
  ASSERT_TRUE(bus_->movePointer()) << bus_->error();
  const pid_t daemon = startIdle();
  ASSERT_TRUE(dvtest::waitUntil([&] { return !sayings(err()).empty(); })) << err();
  EXPECT_EQ(sayings(err()).front(),
            "dormivue: idle: watching org.gnome.Mutter.IdleMonitor (session bus); the saver "
            "starts after 2 s without input");
  // It asked the compositor first, which offered no idle protocol.
  const std::string probe = err().substr(0, err().find("dormivue: "));
  EXPECT_NE(probe.find("\"xdg_wm_base\""), std::string::npos) << probe;
  EXPECT_EQ(probe.find("ext_idle_notifier_v1"), std::string::npos) << probe;
  EXPECT_EQ(probe.find("org_kde_kwin_idle"), std::string::npos) << probe;

  const std::pair<const char*, std::function<bool()>> inputs[] = {
      {"pointer motion", [&] { return bus_->movePointer(); }},
      {"a key", [&] { return bus_->tapKey(); }},
  };
  pid_t saver = 0;
  size_t mark = 0;  // where the present saver's protocol lines begin, or the last's end
  for (const auto& [name, input] : inputs) {
    SCOPED_TRACE(name);
    const pid_t previous = saver;
    saver = saverShowing(daemon, mark);
    ASSERT_NE(saver, 0);
    EXPECT_NE(saver, previous);
    EXPECT_TRUE(quietForTheTimeout());
    // Before the input: the next saver's lines can come before this loop sees the last end.
    mark = err().size();
    ASSERT_TRUE(input()) << bus_->error();
    ASSERT_TRUE(dvtest::waitUntil([&] { return !dvtest::processRuns(saver); }));
  }
  ASSERT_TRUE(dvtest::waitUntil([&] { return saverOf(daemon) != 0; })) << err();
  idleAtStart_ = bus_->idleTime();
  saver = saverOf(daemon);
  EXPECT_TRUE(quietForTheTimeout());
  kill(daemon, SIGTERM);
  const auto result = dvtest::waitDormivue(folder_, daemon);
  EXPECT_EQ(result.signal, SIGTERM) << result.exitCode;
  EXPECT_FALSE(dvtest::processRuns(saver)) << "the saver outlived its daemon";
  // Nothing but the first line and each saver's Wayland notice: no saver failed.
  for (const std::string& line : sayings(result.err)) {
    if (line.starts_with("dormivue: idle: watching")) continue;
    EXPECT_TRUE(line.starts_with("dormivue: a Wayland session: ")) << line;
  }
}

// mutter leaves the bus as a session ends, and dbus-run-session then ends the bus too:
// the daemon says so in one line, whichever of the two it learns of first, and ends
// with status 1 and without its saver, which may say in its own line that its
// compositor went away.
void expectAnEndInOneLine(const dvtest::ProgramResult& result) {
  EXPECT_EQ(result.exitCode, 1) << result.err;
  const std::set<std::string> endings{
      "dormivue: GNOME's idle monitor left the session bus; idle ends",
      "dormivue: the session bus went away; idle ends"};
  int ended = 0;
  for (const std::string& line : sayings(result.err)) {
    if (line.starts_with("dormivue: idle: watching") ||
        line.starts_with("dormivue: a Wayland session: ") ||
        line == "dormivue: the Wayland compositor went away; the saver was stopped") {
      continue;
    }
    EXPECT_EQ(endings.count(line), 1u) << line;
    ++ended;
  }
  EXPECT_EQ(ended, 1) << result.err;
}

// The usual end: the user logs out at the desktop, long before the saver's time.
TEST_F(IdleOnMutter, MutterGoingAwayWhileTheDaemonWatchesEndsIdleInOneLine) {
  const pid_t daemon = startIdle(std::chrono::minutes(10));
  ASSERT_TRUE(dvtest::waitUntil([&] { return !sayings(err()).empty(); })) << err();
  mutter_.endMutter();
  const auto result = dvtest::waitDormivue(folder_, daemon);
  expectAnEndInOneLine(result);
  EXPECT_EQ(result.err.find("xdg_toplevel"), std::string::npos) << "a saver started";
}

TEST_F(IdleOnMutter, MutterGoingAwayWithTheSaverShowingEndsIdleAndItsSaverInOneLine) {
  ASSERT_TRUE(bus_->movePointer()) << bus_->error();
  const pid_t daemon = startIdle();
  const pid_t saver = saverShowing(daemon, 0);
  ASSERT_NE(saver, 0);
  mutter_.endMutter();
  expectAnEndInOneLine(dvtest::waitDormivue(folder_, daemon));
  EXPECT_FALSE(dvtest::processRuns(saver)) << "the saver outlived its daemon";
}

}  // namespace
