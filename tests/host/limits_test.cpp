// The program at the system's limits: too few processes for its threads, stop signals
// at awkward moments and in every long wait, and a FIFO where a file belongs. Each
// ends in one line and the right status, never a hang or an abort.
#include <signal.h>
#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <chrono>
#include <filesystem>
#include <thread>

#include "gif_reader.h"
#include "profile_lock.h"
#include "program_run.h"
#include "xvfb_server.h"

// Last: Xlib's macros would otherwise rename names in the headers above.
#include <X11/Xlib.h>

namespace {

using dvtest::ScratchFolder;
using ::testing::HasSubstr;

const std::map<std::string, std::string> withBoxmover{
    {"DORMIVUE_MODULE_PATH", DV_HOST_TEST_MODULE_DIR},
    // LeakSanitizer's check at exit needs a thread of its own, which a limit refuses.
    {"ASAN_OPTIONS", "detect_leaks=0"}};

std::vector<std::string> linesWith(const std::string& text, const std::string& part) {
  std::vector<std::string> found;
  for (const std::string& line : dvtest::lines(text)) {
    if (line.find(part) != std::string::npos) found.push_back(line);
  }
  return found;
}

std::vector<std::string> leftovers(const ScratchFolder& folder) {
  std::vector<std::string> found;
  for (const std::string& name : folder.files()) {
    if (name.find(".tmp-") != std::string::npos) found.push_back(name);
  }
  return found;
}

// The program has the file open: it waits for the lock, or is about to.
bool holdsOpen(pid_t pid, const std::string& file) {
  std::error_code failure;
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  for (const auto& entry : std::filesystem::directory_iterator(fds, failure)) {
    if (std::filesystem::read_symlink(entry.path(), failure) == file) return true;
  }
  return false;
}

// Each command's first thread is the one that takes stop signals; without it no
// command may go on, and none may abort.
TEST(ProcessLimit, AtOneProcessEveryCommandSaysSoInOneLine) {
  const std::vector<std::vector<std::string>> commands{
      {"list"},
      {"profile"},
      {"enable", "boxmover"},
      {"record", "boxmover", "--seconds", "1", "--size", "64x64", "-o", "@/a.gif"},
      {"configure", "bounce", "--set", "speed=1"},
      {"run", "boxmover", "--window", "64x64"},
      {"leds"},
      {"xscreensaver-options", "boxmover"},
  };
  for (const auto& command : commands) {
    SCOPED_TRACE(command.front());
    ScratchFolder folder;
    std::vector<std::string> args;
    for (const std::string& arg : command) {
      args.push_back(arg[0] == '@' ? folder.path() + arg.substr(1) : arg);
    }
    const auto result = dvtest::runDormivueWith(folder, args, {.processLimit = 1}, withBoxmover);
    EXPECT_EQ(result.signal, 0) << result.err;
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_THAT(dvtest::lines(result.err),
                testing::ElementsAre(HasSubstr("cannot start the thread that takes stop signals")))
        << result.err;
    EXPECT_THAT(leftovers(folder), testing::IsEmpty());
  }
}

// The module's threads come first; the GIF's bytes do not depend on how many threads
// compress its frames, so the recording is the same as on one.
TEST(ProcessLimit, ARecordingCompressesWithTheThreadsThatCouldStart) {
  if (!dvtest::processLimitCountsOnlyTheProgram()) {
    GTEST_SKIP() << "as a user other than root, the user's other processes count too";
  }
  struct Case {
    long long limit;
    const char* threads;
    const char* says;
  };
  // The host thread, the signal watcher, the virtual clock's watchdog and the box's
  // drawing thread come before the compressing ones.
  const Case cases[] = {
      {20, "64", "of 64 compressing threads could start"},
      {4, "8", "no compressing thread could start"},
  };
  const std::vector<std::string> record{"record", "boxmover", "--seconds",    "2",
                                        "--size", "96x64",    "--start-time", "1000"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.threads);
    ScratchFolder folder;
    std::vector<std::string> limited = record;
    limited.insert(limited.end(), {"--threads", c.threads, "-o", folder.file("limited.gif")});
    const auto result =
        dvtest::runDormivueWith(folder, limited, {.processLimit = c.limit}, withBoxmover);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_THAT(linesWith(result.err, "compressing thread"),
                testing::ElementsAre(HasSubstr(c.says)))
        << result.err;
    std::vector<std::string> alone = record;
    alone.insert(alone.end(), {"--threads", "1", "-o", folder.file("alone.gif")});
    ASSERT_EQ(dvtest::runDormivue(folder, alone, withBoxmover).exitCode, 0);
    EXPECT_TRUE(hosttest::readGif(folder.file("limited.gif")).ok);
    EXPECT_EQ(dvtest::readFile(folder.file("limited.gif")),
              dvtest::readFile(folder.file("alone.gif")));
    EXPECT_THAT(leftovers(folder), testing::IsEmpty());
  }
}

// The watcher ends while the program exits; a signal then must still end it.
TEST(StopSignals, OneThatComesWhileTheWatcherEndsIsNotLost) {
  ScratchFolder folder;
  const auto result = dvtest::runDormivue(
      folder, {"list"},
      {{"DORMIVUE_TEST", "1"}, {"DORMIVUE_INJECT_FAULT", "stopSignalInTeardown"}});
  EXPECT_EQ(result.signal, SIGTERM) << result.exitCode << " " << result.err;
}

// Every command waits for another program's lock on the profile; each signal ends the
// wait at once, and the program with the signal's status.
TEST(StopSignals, EachEndsAWaitForALockedProfile) {
  const std::vector<std::vector<std::string>> commands{
      {"list"},
      {"profile"},
      {"enable", "boxmover"},
      {"configure", "bounce", "--set", "speed=1"},
      {"record", "boxmover", "--seconds", "1", "--size", "64x64"},
  };
  const std::map<std::string, std::string> longWait{
      {"DORMIVUE_MODULE_PATH", DV_HOST_TEST_MODULE_DIR}, {"DORMIVUE_PROFILE_WAIT_MS", "600000"}};
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    for (const auto& command : commands) {
      SCOPED_TRACE(command.front() + " " + std::to_string(signal));
      ScratchFolder folder;
      ASSERT_EQ(dvtest::runDormivue(folder, {"disable", dvtest::boxmoverPath()}).exitCode, 0);
      ProfileLock lock(folder.file("profile.db"));
      const pid_t pid = dvtest::startDormivue(folder, command, longWait);
      ASSERT_GT(pid, 0);
      ASSERT_TRUE(dvtest::waitUntil([&] { return holdsOpen(pid, folder.file("profile.db")); }));
      kill(pid, signal);
      const auto result = dvtest::waitDormivue(folder, pid, 30);
      // record gives the signal's status as its exit code, after its report.
      EXPECT_TRUE(result.signal == signal || result.exitCode == 128 + signal)
          << result.exitCode << " " << result.err;
    }
  }
}

// The dialog on a server of its own, which a case may take away.
class DialogOnXvfb {
 public:
  DialogOnXvfb() : server_(std::make_unique<dvtest::XvfbServer>(640, 480)) {}
  bool ready() const { return !server_->display().empty(); }
  std::string error() const { return server_->error(); }

  pid_t start(const ScratchFolder& folder) {
    return dvtest::startDormivue(folder, {"configure", "bounce"},
                                 {{"DISPLAY", server_->display()},
                                  {"WAYLAND_DISPLAY", ""},
                                  {"NO_AT_BRIDGE", "1"},
                                  {"GSETTINGS_BACKEND", "memory"}});
  }
  // A top-level window on the screen: GTK's dialog (the server has no other client
  // that maps one).
  bool dialogShown() const {
    Display* x = server_->connection();
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count) == 0) return false;
    bool shown = false;
    for (unsigned i = 0; i < count && !shown; ++i) {
      XWindowAttributes attributes;
      shown = XGetWindowAttributes(x, children[i], &attributes) != 0 &&
              attributes.map_state == IsViewable;
    }
    if (children != nullptr) XFree(children);
    return shown;
  }
  void stopServer() { server_.reset(); }

 private:
  std::unique_ptr<dvtest::XvfbServer> server_;
};

std::string caromelRecord(const ScratchFolder& folder) {
  for (const std::string& line : dvtest::lines(dvtest::runDormivue(folder, {"profile"}).out)) {
    if (line.starts_with("Caromel:")) return line;
  }
  return "";
}

// The dialog closes as after Cancel: nothing is stored, and the status is the signal's.
TEST(StopSignals, EachClosesTheOpenDialog) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    DialogOnXvfb screen;
    ASSERT_TRUE(screen.ready()) << screen.error();
    ScratchFolder folder;
    ASSERT_EQ(
        dvtest::runDormivue(folder, {"configure", "bounce", "--set", "lineCount=40"}).exitCode, 0);
    const std::string before = caromelRecord(folder);
    const pid_t pid = screen.start(folder);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(dvtest::waitUntil([&] { return screen.dialogShown(); }));
    kill(pid, signal);
    const auto result = dvtest::waitDormivue(folder, pid, 30);
    EXPECT_EQ(result.signal, signal) << result.exitCode << " " << result.err;
    EXPECT_EQ(caromelRecord(folder), before);
  }
}

TEST(DialogFaults, TheXServerGoingAwayIsSaidInOneLine) {
  DialogOnXvfb screen;
  ASSERT_TRUE(screen.ready()) << screen.error();
  ScratchFolder folder;
  const pid_t pid = screen.start(folder);
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(dvtest::waitUntil([&] { return screen.dialogShown(); }));
  screen.stopServer();
  const auto result = dvtest::waitDormivue(folder, pid, 30);
  EXPECT_EQ(result.exitCode, 1) << result.err;
  EXPECT_THAT(dvtest::lines(result.err),
              testing::ElementsAre(HasSubstr("went away while the dialog was open")));
}

// Opened without waiting and refused: a FIFO would hold open() for ever, where no
// signal could end it.
TEST(RegularFiles, AFifoWhereAFileBelongsIsRefusedAtOnce) {
  struct Case {
    const char* name;
    const char* fifo;  // in the scratch folder
    std::vector<std::string> args;
    const char* says;
  };
  const std::vector<std::string> record{"record", "boxmover", "--seconds", "1", "--size", "64x64"};
  auto with = [&record](std::vector<std::string> more) {
    std::vector<std::string> args = record;
    args.insert(args.end(), more.begin(), more.end());
    return args;
  };
  const Case cases[] = {
      {"profile: list", "profile.db", {"list"}, "is a FIFO, not a file"},
      {"profile: profile", "profile.db", {"profile"}, "is a FIFO, not a file"},
      {"profile: enable", "profile.db", {"enable", "boxmover"}, "is a FIFO, not a file"},
      {"profile: configure",
       "profile.db",
       {"configure", "bounce", "--set", "speed=1"},
       "is a FIFO, not a file"},
      {"profile: record", "profile.db", record, "is a FIFO, not a file"},
      {"the profile's log", "profile.db-wal", {"profile"}, "-wal beside it is a FIFO"},
      {"the profile's index", "profile.db-shm", {"list"}, "-shm beside it is a FIFO"},
      {"--desktop", "desktop.png", with({"--desktop", "@/desktop.png"}), "not a regular file"},
      {"-o", "a.gif", with({"-o", "@/a.gif"}), "no program reads it"},
      {"--trace", "trace.jsonl", with({"--trace", "@/trace.jsonl"}), "no program reads it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder folder;
    if (std::string_view(c.fifo).starts_with("profile.db-")) {
      ASSERT_EQ(dvtest::runDormivue(folder, {"enable", dvtest::boxmoverPath()}).exitCode, 0);
    }
    ASSERT_EQ(mkfifo(folder.file(c.fifo).c_str(), 0600), 0);
    std::vector<std::string> args;
    for (const std::string& arg : c.args) {
      args.push_back(arg[0] == '@' ? folder.path() + arg.substr(1) : arg);
    }
    const auto result = dvtest::waitDormivue(
        folder,
        dvtest::startDormivue(folder, args, {{"DORMIVUE_MODULE_PATH", DV_HOST_TEST_MODULE_DIR}}),
        30);
    EXPECT_EQ(result.signal, 0) << "it waited on the FIFO";
    EXPECT_THAT(result.err, HasSubstr(c.says));
    struct stat info;
    ASSERT_EQ(lstat(folder.file(c.fifo).c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
  }
}

}  // namespace
