// The commands with a profile that another program keeps locked: nothing stored is
// lost, nothing unknown is shown as known, and a stop signal is not kept waiting.
#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>
#include <chrono>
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

}  // namespace
