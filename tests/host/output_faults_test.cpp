// What the program makes of odd output names, closed descriptors, full disks and
// early stop signals: nothing replaced that should stay, nothing reported written
// that was not.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "gif_reader.h"
#include "program_run.h"

namespace {

using dvtest::ScratchFolder;

// A second of a small screen, unless `more` says otherwise.
std::vector<std::string> shortRecord(std::vector<std::string> more) {
  std::vector<std::string> args{"record", dvtest::boxmoverPath()};
  const auto has = [&more](const char* option) {
    return std::find(more.begin(), more.end(), option) != more.end();
  };
  if (!has("--seconds")) args.insert(args.end(), {"--seconds", "1"});
  if (!has("--size")) args.insert(args.end(), {"--size", "64x64"});
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

mode_t fileKind(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0 ? info.st_mode & S_IFMT : 0;
}

TEST(OutputFaults, NumbersAreDecimalWhateverTheirLeadingZeros) {
  struct Case {
    std::vector<std::string> options;
    const char* says;
  };
  const Case cases[] = {
      {{"--seconds", "010", "--fps", "1"}, "10.00 s at 1 frame a second"},
      {{"--fps", "010"}, "at 10 frames a second"},
      {{"--start-time", "0100"}, "started at 100 ms"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    ScratchFolder folder;
    std::vector<std::string> options = c.options;
    options.insert(options.end(), {"-o", folder.file("a.gif")});
    const auto result = dvtest::runDormivue(folder, shortRecord(options));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find(c.says), std::string::npos) << result.out;
  }
}

TEST(OutputFaults, TheProfileApplicationMayComeBeforeTheCommand) {
  ScratchFolder folder;
  const auto result =
      dvtest::runDormivue(folder, {"--profile-app", "Other", "enable", dvtest::boxmoverPath()});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const auto profile = dvtest::runDormivue(folder, {"profile", "--profile-app", "Other"});
  EXPECT_NE(profile.out.find("Boxmover"), std::string::npos) << profile.out;
}

// A replaced file keeps its mode; a symbolic link stays a link to the new picture.
TEST(OutputFaults, ARegularFileIsReplacedWithItsModeAndALinkIsFollowed) {
  ScratchFolder folder;
  const std::string picture = folder.file("kept.gif");
  dvtest::runDormivue(folder, shortRecord({"-o", picture}));
  ASSERT_EQ(chmod(picture.c_str(), 0604), 0);
  std::filesystem::create_symlink("kept.gif", folder.file("link.gif"));
  const auto result = dvtest::runDormivue(folder, shortRecord({"-o", folder.file("link.gif")}));
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(fileKind(folder.file("link.gif")), S_IFLNK);
  struct stat info;
  ASSERT_EQ(stat(picture.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0604u);
  EXPECT_TRUE(hosttest::readGif(picture).ok);
}

TEST(OutputFaults, AFifoIsWrittenInPlaceWhenSomebodyReadsItAndRefusedOtherwise) {
  ScratchFolder folder;
  const std::string fifo = folder.file("journal.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const auto unread = dvtest::runDormivue(folder, shortRecord({"--trace", fifo}));
  EXPECT_NE(unread.exitCode, 0);
  EXPECT_NE(unread.err.find("no program reads it"), std::string::npos) << unread.err;
  EXPECT_EQ(fileKind(fifo), S_IFIFO);

  // Opened without blocking, the reader end is there before the program comes; the
  // short journal fits the pipe's buffer, so it is read after the program ends.
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const auto result = dvtest::runDormivue(folder, shortRecord({"--trace", fifo}));
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(fileKind(fifo), S_IFIFO);
  std::string journal;
  char buffer[4096];
  for (ssize_t got; (got = read(reader, buffer, sizeof buffer)) > 0;) journal.append(buffer, got);
  close(reader);
  EXPECT_EQ(journal.rfind("{\"op\":\"journal\"", 0), 0u);
}

// /dev/stdout on a pipe is a link to a name that does not exist ("pipe:[N]"): the
// pipe is written through the link.
TEST(OutputFaults, APipeThroughDevStdoutIsWrittenInPlace) {
  ScratchFolder folder;
  const auto result = dvtest::runDormivueWith(folder, shortRecord({"--trace", "/dev/stdout"}),
                                              {.stdoutPiped = true},
                                              {{"DORMIVUE_MODULE_PATH", DV_HOST_TEST_MODULE_DIR}});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out.rfind("{\"op\":\"journal\"", 0), 0u) << result.out.substr(0, 200);
  EXPECT_TRUE(folder.files().empty());
}

// A device node of our own (only root may make one): written in place, never replaced.
TEST(OutputFaults, ACharacterDeviceIsWrittenInPlace) {
  ScratchFolder folder;
  const std::string device = folder.file("null");
  if (mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
    GTEST_SKIP() << "making a device node needs root";
  }
  const auto result = dvtest::runDormivue(folder, shortRecord({"--trace", device}));
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(fileKind(device), S_IFCHR);
}

TEST(OutputFaults, AStopSignalKeepsTheExistingFileAndLeavesAReadableOneBeside) {
  for (const char* name : {"old.gif", "old.png"}) {
    SCOPED_TRACE(name);
    ScratchFolder folder;
    const std::string picture = folder.file(name);
    { std::ofstream(picture) << "the user's own"; }
    const auto result = dvtest::runDormivue(
        folder, shortRecord({"-o", picture, "--seconds", "60"}),
        {{"DORMIVUE_TEST", "1"}, {"DORMIVUE_INJECT_FAULT", "stopSignalAtStart"}});
    EXPECT_EQ(result.exitCode, 128 + SIGTERM) << result.err;
    EXPECT_EQ(dvtest::readFile(picture), "the user's own");
    const std::string beside = std::filesystem::path(picture).stem().string() + ".incomplete" +
                               std::filesystem::path(picture).extension().string();
    EXPECT_NE(result.err.find(beside), std::string::npos) << result.err;
    const std::string written = dvtest::readFile(folder.file(beside));
    if (std::string_view(name).ends_with(".gif")) {
      const auto gif = hosttest::readGif(folder.file(beside));
      ASSERT_TRUE(gif.ok) << gif.error;
      EXPECT_GE(gif.images.size(), 1u);
    } else {
      EXPECT_EQ(written.rfind("\x89PNG", 0), 0u);
    }
  }
}

// A run killed with SIGKILL cannot remove its temporary file; the next run that writes
// the same name removes it, and leaves alone those of a writer that still runs.
TEST(OutputFaults, AKilledRunsTemporaryFileIsRemovedByTheNextWriterOfTheName) {
  ScratchFolder folder;
  const std::string picture = folder.file("a.gif");
  const auto startLong = [&] {
    return dvtest::startDormivue(folder, shortRecord({"-o", picture, "--seconds", "36000"}));
  };
  const pid_t killed = startLong();
  ASSERT_GT(killed, 0);
  ASSERT_TRUE(dvtest::waitUntil([&] { return !dvtest::unfinishedFile(folder, "a.gif").empty(); }));
  const std::string left = dvtest::unfinishedFile(folder, "a.gif");
  kill(killed, SIGKILL);
  dvtest::waitDormivue(folder, killed);
  ASSERT_TRUE(std::filesystem::exists(left));
  // Not ours to remove: another name, and a name of our own kind whose pid still runs.
  const std::string other = folder.file("b.gif.tmp-1-abcdef");
  const std::string running = folder.file("a.gif.tmp-" + std::to_string(getpid()) + "-abcdef");
  { std::ofstream(other) << "another file's"; }
  { std::ofstream(running) << "a live writer's"; }

  const pid_t live = startLong();
  ASSERT_GT(live, 0);
  ASSERT_TRUE(dvtest::waitUntil([&] {
    for (const std::string& name : folder.files()) {
      if (name.starts_with("a.gif.tmp-" + std::to_string(live) + "-")) return true;
    }
    return false;
  }));
  EXPECT_FALSE(std::filesystem::exists(left));
  const auto result = dvtest::runDormivue(folder, shortRecord({"-o", picture}));
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_TRUE(hosttest::readGif(picture).ok);
  kill(live, SIGTERM);
  dvtest::waitDormivue(folder, live);
  EXPECT_TRUE(std::filesystem::exists(other));
  EXPECT_TRUE(std::filesystem::exists(running));
}

// A file is synced before its rename: where the sync fails, the old file stays.
TEST(OutputFaults, AFileWhoseSyncFailsIsNotPutInPlace) {
  for (const char* name : {"old.gif", "old.png", "old.jsonl"}) {
    SCOPED_TRACE(name);
    ScratchFolder folder;
    const std::string file = folder.file(name);
    { std::ofstream(file) << "the user's own"; }
    const bool journal = std::string_view(name).ends_with(".jsonl");
    const auto result =
        dvtest::runDormivue(folder, shortRecord({journal ? "--trace" : "-o", file}),
                            {{"DORMIVUE_TEST", "1"}, {"DORMIVUE_INJECT_FAULT", "syncFails"}});
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_NE(result.err.find("cannot write " + file), std::string::npos) << result.err;
    EXPECT_EQ(dvtest::readFile(file), "the user's own");
    EXPECT_EQ(folder.files(), std::vector<std::string>{name});
  }
}

// Launchers may start us with stderr closed; the picture must not take descriptor 2
// and receive the damaged profile's warning.
TEST(OutputFaults, WithStderrClosedOurMessagesStayOutOfThePicture) {
  ScratchFolder folder;
  { std::ofstream(folder.file("profile.db")) << "not a database, a warning"; }
  const std::string picture = folder.file("a.png");
  const auto result =
      dvtest::runDormivueWith(folder, shortRecord({"-o", picture}), {.closeStderr = true});
  EXPECT_EQ(result.exitCode, 0);
  const std::string written = dvtest::readFile(picture);
  EXPECT_EQ(written.rfind("\x89PNG", 0), 0u);
  EXPECT_EQ(written.find("dormivue:"), std::string::npos);
}

// The profile grows past the limit; what the store reports is the profile's own
// concern, but the write must fail as a write, not end the program.
TEST(OutputFaults, AFileSizeLimitDoesNotKillConfigure) {
  ScratchFolder folder;
  const auto result = dvtest::runDormivueWith(
      folder, {"configure", "bounce", "--set", "lineCount=7"}, {.fileSizeLimit = 2048});
  EXPECT_EQ(result.signal, 0) << result.err;
  EXPECT_NE(result.err.find("dormivue: "), std::string::npos) << result.err;
  for (const std::string& left : folder.files()) {
    EXPECT_EQ(left.find(".tmp-"), std::string::npos) << left;
  }
}

TEST(OutputFaults, AFullDiskOrAClosedPipeIsAFailureNotASuccess) {
  struct Case {
    const char* name;
    std::vector<std::string> args;  // "@" stands for the scratch folder
    dvtest::ChildSetup setup;
    const char* says;
  };
  const Case cases[] = {
      // Well beyond the limit whatever the module draws: a journal of 5 s, and a GIF
      // whose first frame alone is larger.
      {"journal",
       shortRecord({"--seconds", "5", "--trace", "@/trace.jsonl"}),
       {.fileSizeLimit = 8192},
       "cannot write the journal"},
      {"picture",
       shortRecord({"--seconds", "5", "--size", "320x240", "-o", "@/a.gif"}),
       {.fileSizeLimit = 4096},
       "cannot write the GIF"},
      // A closed pipe: SIGPIPE keeps its default action, as a shell leaves it.
      {"list to a closed pipe", {"list"}, {.stdoutUnread = true}, "cannot write the output"},
      {"profile to a closed pipe", {"profile"}, {.stdoutUnread = true}, "cannot write the output"},
      {"record's report to a closed pipe",
       shortRecord({"-o", "@/a.gif"}),
       {.stdoutUnread = true},
       "cannot write the output"},
      {"configure's report to a closed pipe",
       {"configure", "bounce", "--set", "lineCount=7"},
       {.stdoutUnread = true},
       "cannot write the output"},
      {"options to a closed pipe",
       {"xscreensaver-options", "bounce"},
       {.stdoutUnread = true},
       "cannot write the output"},
      {"help to a closed pipe", {"record", "--help"}, {.stdoutUnread = true}, "cannot write"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder folder;
    std::vector<std::string> args;
    for (const std::string& arg : c.args) {
      args.push_back(arg[0] == '@' ? folder.path() + arg.substr(1) : arg);
    }
    const auto result = dvtest::runDormivueWith(
        folder, args, c.setup, {{"DORMIVUE_MODULE_PATH", DV_HOST_TEST_MODULE_DIR}});
    EXPECT_EQ(result.signal, 0) << result.err;
    EXPECT_NE(result.exitCode, 0) << result.err;
    EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
    for (const std::string& left : folder.files()) {
      EXPECT_EQ(left.find(".tmp-"), std::string::npos) << left;
    }
  }
}

}  // namespace
