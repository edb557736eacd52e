// The commands with a profile that another program keeps locked: nothing stored is
// lost, nothing unknown is shown as known, and a stop signal is not kept waiting.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <chrono>
#include <fstream>
#include <thread>

#include "profile_lock.h"
#include "program_run.h"

namespace {

using dvtest::ScratchFolder;

const std::map<std::string, std::string> quickWait{
    {"DORMIVUE_MODULE_PATH", DV_HOST_TEST_MODULE_DIR}, {"DORMIVUE_PROFILE_WAIT_MS", "100"}};

std::string boxmoverLine(const std::string& listing) {
  for (const std::string& line : dvtest::lines(listing)) {
    if (line.rfind("boxmover", 0) == 0) return line;
  }
  return "";
}

TEST(ProfileFaults, ALockedProfileLeavesTheSettingsAloneAndTheirStateUnknown) {
  ScratchFolder folder;
  ASSERT_EQ(dvtest::runDormivue(folder, {"disable", dvtest::boxmoverPath()}).exitCode, 0);
  {
    ProfileLock lock(folder.file("profile.db"));
    const auto listed = dvtest::runDormivue(folder, {"list"}, quickWait);
    EXPECT_NE(boxmoverLine(listed.out).find("state unknown"), std::string::npos) << listed.out;
    const auto enabled = dvtest::runDormivue(folder, {"enable", dvtest::boxmoverPath()}, quickWait);
    EXPECT_NE(enabled.exitCode, 0);
    EXPECT_NE(enabled.err.find("left alone"), std::string::npos) << enabled.err;
  }
  const auto after = dvtest::runDormivue(folder, {"list"}, quickWait);
  EXPECT_NE(boxmoverLine(after.out).find("disabled"), std::string::npos) << after.out;
}

// The wait for the lock is several seconds long; SIGTERM must not sit it out.
TEST(ProfileFaults, AStopSignalEndsTheWaitForALockedProfile) {
  ScratchFolder folder;
  ASSERT_EQ(dvtest::runDormivue(folder, {"disable", dvtest::boxmoverPath()}).exitCode, 0);
  ProfileLock lock(folder.file("profile.db"));
  const pid_t pid = dvtest::startDormivue(folder, {"enable", dvtest::boxmoverPath()});
  ASSERT_GT(pid, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const auto signalled = std::chrono::steady_clock::now();
  kill(pid, SIGTERM);
  const auto result = dvtest::waitDormivue(folder, pid);
  const auto waited = std::chrono::steady_clock::now() - signalled;
  EXPECT_LT(waited, std::chrono::milliseconds(4000)) << "the whole lock wait was sat out";
  EXPECT_NE(result.exitCode, 0) << result.err;
}

// The wait's length in decimal: "abc" is no wait of 0 ms but a mistake that is said,
// and the usual wait is taken; "08" is 8 ms.
TEST(ProfileFaults, TheWaitsLengthIsDecimalAndAMalformedOneIsSaid) {
  ScratchFolder folder;
  ASSERT_EQ(dvtest::runDormivue(folder, {"disable", dvtest::boxmoverPath()}).exitCode, 0);
  ProfileLock lock(folder.file("profile.db"));
  const auto eightMillis =
      dvtest::runDormivue(folder, {"list"}, {{"DORMIVUE_PROFILE_WAIT_MS", "08"}});
  EXPECT_EQ(eightMillis.err.find("DORMIVUE_PROFILE_WAIT_MS"), std::string::npos) << eightMillis.err;
  EXPECT_NE(eightMillis.err.find("stayed locked"), std::string::npos) << eightMillis.err;

  const pid_t pid = dvtest::startDormivue(folder, {"list"}, {{"DORMIVUE_PROFILE_WAIT_MS", "abc"}});
  ASSERT_GT(pid, 0);
  const auto said = [&folder] {
    return dvtest::readFile(folder.file(".stderr")).find("DORMIVUE_PROFILE_WAIT_MS") !=
           std::string::npos;
  };
  dvtest::waitUntil([&] { return said() || !dvtest::processAlive(pid); });
  EXPECT_TRUE(said());
  // The usual wait is several seconds; a signal ends it.
  kill(pid, SIGTERM);
  const auto result = dvtest::waitDormivue(folder, pid);
  EXPECT_NE(result.err.find("\"abc\"; 5000 is taken"), std::string::npos) << result.err;
}

// A WAL profile needs a file beside it even to be read; in a folder that cannot be
// written the stored settings must still be read (and nothing stored).
TEST(ProfileFaults, AProfileInAFolderThatCannotBeWrittenIsStillRead) {
  ScratchFolder folder;
  ASSERT_EQ(dvtest::runDormivue(folder, {"disable", dvtest::boxmoverPath()}).exitCode, 0);
  // Root ignores file modes, so root's run is made as nobody, who cannot write here.
  const bool root = geteuid() == 0;
  ASSERT_EQ(chmod(folder.path().c_str(), root ? 0755 : 0555), 0);
  ASSERT_EQ(chmod(folder.file("profile.db").c_str(), 0644), 0);
  const auto listed = dvtest::runDormivueWith(folder, {"list"}, {.unprivileged = true}, quickWait);
  chmod(folder.path().c_str(), 0700);
  EXPECT_NE(boxmoverLine(listed.out).find("disabled"), std::string::npos)
      << listed.out << listed.err;
  EXPECT_NE(listed.err.find("read only"), std::string::npos) << listed.err;
  EXPECT_EQ(listed.err.find("not a readable database"), std::string::npos) << listed.err;
}

TEST(ProfileFaults, ADamagedProfileIsReportedOnceAndLeftAsItWas) {
  ScratchFolder folder;
  { std::ofstream(folder.file("profile.db")) << "a letter, not a database\n"; }
  const auto result = dvtest::runDormivue(folder, {"profile"});
  EXPECT_EQ(result.exitCode, 1);
  const auto errLines = dvtest::lines(result.err);
  ASSERT_EQ(errLines.size(), 1u) << result.err;
  EXPECT_NE(errLines[0].find("not a readable database"), std::string::npos) << errLines[0];
  EXPECT_EQ(dvtest::readFile(folder.file("profile.db")), "a letter, not a database\n");
}

}  // namespace
