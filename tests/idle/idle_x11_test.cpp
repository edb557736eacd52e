// `dormivue idle` on a private Xvfb: the X server's idle time starts the saver, XTest
// input stops it and the next quiet spell starts it again; one idle per session; the
// refusal where the real XScreenSaver daemon runs, and where no idle source is.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <fcntl.h>

#include <filesystem>

#include "fake_input.h"
#include "program_run.h"
#include "saver_process.h"
#include "xvfb_server.h"

namespace {

using dvtest::ScratchFolder;

using dvtest::saverOf;

// The empty WAYLAND_DISPLAY and the bus path that leads nowhere close the other two idle sources,
// so the X server on display is the one left. An empty display closes that too. The timeout of 1 s
// keeps the waits short; a test that wants no saver overwrites it.
std::map<std::string, std::string> idleEnvironment(const std::string& display) {
  return {{"DISPLAY", display},
          {"WAYLAND_DISPLAY", ""},
          {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus"},
          {"DORMIVUE_TEST", "1"},
          {"DORMIVUE_IDLE_TIMEOUT_SECONDS", "1"},
          {"SDL_AUDIODRIVER", "dummy"}};
}

// The "1 s" here is the timeout that idleEnvironment sets; change the two together.
std::string watchingLine(const char* what) {
  return std::string("dormivue: idle: watching ") + what +
         "; the saver starts after 1 s without input";
}

TEST(IdleX11, TheSaverStartsWhenQuietStopsAtEachInputAndStartsAgain) {
  if (!dvtest::XvfbServer::installed()) GTEST_SKIP() << "no Xvfb";
  dvtest::XvfbServer xvfb(640, 480);
  ASSERT_FALSE(xvfb.display().empty()) << xvfb.error();
  ScratchFolder folder;
  const pid_t daemon = dvtest::startDormivue(folder, {"idle", "--module", dvtest::boxmoverPath()},
                                             idleEnvironment(xvfb.display()));
  // Starts at 0, so the first round takes whatever child appears; later rounds need a pid other
  // than that of the saver just stopped.
  pid_t saver = 0;
  for (const dvtest::FakeInput& input : dvtest::fakeInputs) {
    SCOPED_TRACE(input.name);
    ASSERT_TRUE(dvtest::waitUntil([&] {
      const pid_t now = saverOf(daemon);
      return now != 0 && now != saver;
    }));
    saver = saverOf(daemon);
    input.send(xvfb.connection());
    // Xlib keeps requests in a buffer of the client. Without the flush the input could stay there
    // while the test polls /proc, and the server would see none.
    XFlush(xvfb.connection());
    // Compares with the old pid and not with 0: a new saver may already run by the time of the
    // next poll, and that too proves that the old one stopped.
    ASSERT_TRUE(dvtest::waitUntil([&] { return saverOf(daemon) != saver; }));
  }
  // The last input is followed by one more quiet spell, so that the daemon gets its SIGTERM while
  // a saver runs.
  ASSERT_TRUE(dvtest::waitUntil([&] { return saverOf(daemon) != 0; }));
  saver = saverOf(daemon);
  kill(daemon, SIGTERM);
  const auto result = dvtest::waitDormivue(folder, daemon);
  EXPECT_EQ(result.signal, SIGTERM) << result.exitCode;  // the stop signal ends it, as it ends run
  // Signal 0 sends nothing and tests whether the pid exists. A zombie still exists, so the saver
  // must be reaped as well as ended by now.
  EXPECT_NE(kill(saver, 0), 0) << "the saver outlived its daemon";
  const auto lines = dvtest::lines(result.err);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], watchingLine("MIT-SCREEN-SAVER (the X server's idle time)"));
  // Savers stopped by input are no news: no message that begins this way may appear. The watching
  // line has "the saver" too, but further on, after "idle: watching", so it does not match.
  EXPECT_EQ(result.err.find("dormivue: the saver"), std::string::npos) << result.err;
}

// Without XDG_RUNTIME_DIR the lock lies in a 0700 folder of the user's own, not under a
// name in /tmp that another user could lay first.
TEST(IdleX11, ASecondIdleInTheSessionNamesTheFirstAndEnds) {
  if (!dvtest::XvfbServer::installed()) GTEST_SKIP() << "no Xvfb";
  dvtest::XvfbServer xvfb(640, 480);
  ASSERT_FALSE(xvfb.display().empty()) << xvfb.error();
  ScratchFolder state;
  // With nullptr the test adds no XDG_RUNTIME_DIR and expects the lock in privateRuntimeDir().
  // With "" the variable is set but empty, and the lock is expected in the dormivue folder under
  // XDG_STATE_HOME.
  const struct {
    const char* runtime;
    std::string lockFolder;
  } cases[] = {
      {nullptr, dvtest::privateRuntimeDir()},
      {"", state.file("dormivue")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lockFolder);
    auto env = idleEnvironment(xvfb.display());
    // An hour, so that no saver starts while the two processes are compared.
    env["DORMIVUE_IDLE_TIMEOUT_SECONDS"] = "3600";
    env["XDG_STATE_HOME"] = state.path();
    if (c.runtime != nullptr) env["XDG_RUNTIME_DIR"] = c.runtime;
    ScratchFolder first;
    const pid_t daemon = dvtest::startDormivue(first, {"idle"}, env);
    // The first idle must have spoken before the second starts; otherwise either could win the
    // lock, and the message below names the first one's pid.
    ASSERT_TRUE(
        dvtest::waitUntil([&] { return !dvtest::readFile(first.file(".stderr")).empty(); }));
    ScratchFolder second;
    const auto refused = dvtest::runDormivue(second, {"idle"}, env);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err, "dormivue: idle already runs in this session: process " +
                               std::to_string(daemon) + " holds " + c.lockFolder +
                               "/dormivue-idle.lock\n");
    kill(daemon, SIGTERM);
    // An end by SIGTERM shows that the first was still running after the second was refused.
    EXPECT_EQ(dvtest::waitDormivue(first, daemon).signal, SIGTERM);
  }
  struct stat folder {};
  ASSERT_EQ(stat(state.file("dormivue").c_str(), &folder), 0);
  // The mask keeps the permission, setuid, setgid and sticky bits and drops the file type, so 0700
  // must match exactly.
  EXPECT_EQ(folder.st_mode & 07777, 0700u);
}

// A folder that others may write is no place for the lock: idle ends before it looks
// for a display.
TEST(IdleX11, WithoutAFolderOfTheUsersAloneForItsLockItSaysWhyAndEndsWithStatus1) {
  ScratchFolder state;
  const std::string shared = state.file("dormivue");
  ASSERT_EQ(mkdir(shared.c_str(), 0700), 0);
  // The umask cuts the mode given to mkdir, 0777 to 0755 under a umask of 022, but not the mode
  // given to chmod.
  ASSERT_EQ(chmod(shared.c_str(), 0777), 0);
  // With no display either, an idle that went past the lock would end with status 2 and the
  // message about idle sources. Status 1 and the lock's message prove the order.
  auto env = idleEnvironment("");
  env["XDG_RUNTIME_DIR"] = "";
  env["XDG_STATE_HOME"] = state.path();
  ScratchFolder folder;
  const auto result = dvtest::runDormivue(folder, {"idle"}, env);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err,
            "dormivue: idle's session lock: " + shared + " is not a folder of this user's alone\n");
}

TEST(IdleX11, WithoutAnIdleSourceItSaysWhyAndEndsWithStatus2) {
  // The part common to both cases; each adds what it has to say of X.
  const char* noSource =
      "dormivue: no way to learn when the desktop is idle here; WAYLAND_DISPLAY is not set; no "
      "session bus for GNOME's idle monitor";
  if (!dvtest::XvfbServer::installed()) GTEST_SKIP() << "no Xvfb";
  // This server runs but lacks the extension, which tells "no display" apart from "a display
  // without idle time".
  dvtest::XvfbServer bare(640, 480, {"-extension", "MIT-SCREEN-SAVER"});
  ASSERT_FALSE(bare.display().empty()) << bare.error();
  const struct {
    std::string display;
    std::string said;
  } cases[] = {
      {"", std::string(noSource) + "; DISPLAY is not set\n"},
      {bare.display(), std::string(noSource) + "; the X server on " + bare.display() +
                           " has no MIT-SCREEN-SAVER extension\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.display);
    ScratchFolder folder;
    const auto result = dvtest::runDormivue(folder, {"idle"}, idleEnvironment(c.display));
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.err, c.said);
  }
}

// XScreenSaver refuses root: as root, the daemon runs as nobody on a server that takes
// any local client.
TEST(IdleX11, WhereTheXScreenSaverDaemonRunsItIsLeftInCharge) {
  if (!dvtest::XvfbServer::installed() || access("/usr/bin/xscreensaver", X_OK) != 0) {
    GTEST_SKIP() << "no Xvfb or no xscreensaver";
  }
  const bool root = geteuid() == 0;
  if (root && access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "no setpriv to leave root";
  dvtest::XvfbServer xvfb(640, 480, {"-ac"});
  ASSERT_FALSE(xvfb.display().empty()) << xvfb.error();
  ScratchFolder folder;
  const std::string home = folder.file("home");
  std::filesystem::create_directory(home);
  if (root) {
    // nobody must be able to pass through the scratch folder to reach the home inside it, and to
    // write in that home.
    chmod(folder.path().c_str(), 0755);
    ASSERT_EQ(chown(home.c_str(), 65534, 65534), 0);
  }
  // Both strings are built before the fork, so the child has nothing to allocate between fork and
  // exec.
  const std::string homeVar = "HOME=" + home;
  const std::string displayVar = "DISPLAY=" + xvfb.display();
  const pid_t xscreensaver = fork();
  if (xscreensaver == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0), dup2(null, 1), dup2(null, 2);
    if (root) {
      // setpriv, env and xscreensaver replace one another in the same process, so the pid from
      // fork is the one to signal at the end.
      execl("/usr/bin/setpriv", "setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups",
            "env", "-i", homeVar.c_str(), displayVar.c_str(), "PATH=/usr/bin:/bin",
            "/usr/bin/xscreensaver", "-no-splash", nullptr);
    } else {
      execl("/usr/bin/env", "env", "-i", homeVar.c_str(), displayVar.c_str(), "PATH=/usr/bin:/bin",
            "/usr/bin/xscreensaver", "-no-splash", nullptr);
    }
    // Reached when exec fails. _exit leaves out the exit handlers that the child has inherited
    // from the test program.
    _exit(127);
  }
  ASSERT_GT(xscreensaver, 0);
  const std::string said = "dormivue: XScreenSaver runs on " + xvfb.display() +
                           ": it is the host of our programs there (see the manual page); idle "
                           "is not needed\n";
  // Found as its own clients find it.
  const bool running = dvtest::waitUntil([&] {
    const std::string command =
        "DISPLAY=" + xvfb.display() + " xscreensaver-command -version >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
  });
  // If xscreensaver never answered, idle is not run at all: with nothing to refuse it, it would go
  // on watching this server.
  const auto result = running
                          ? dvtest::runDormivue(folder, {"idle"}, idleEnvironment(xvfb.display()))
                          : dvtest::ProgramResult{};
  // Ended and reaped before the first assertion on the outcome, since a failed ASSERT returns from
  // the test at once and would leave the process behind.
  kill(xscreensaver, SIGTERM);
  waitpid(xscreensaver, nullptr, 0);
  ASSERT_TRUE(running) << "xscreensaver did not start";
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(result.err, said);
}

}  // namespace
