#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <array>
#include <chrono>
#include <future>
#include <set>
#include <thread>

#include "dormivue/host/profile.h"
#include "profile_fixture.h"
#include "profile_lock.h"

extern char** environ;

namespace {

TEST_F(ProfileTest, TwoProcessesWritingOneApplicationLoseNothing) {
  constexpr int keysEach = 200;
  // The parent opens the file first, so that both processes race on a live database.
  ASSERT_TRUE(write("Dormivue", "start", {0}));
  std::string program = PROFILE_WRITER;
  std::string count = std::to_string(keysEach);
  std::vector<char*> argv = {
      program.data(), file_.data(), const_cast<char*>("Dormivue"), const_cast<char*>("child"),
      count.data(),   nullptr};
  pid_t child = 0;
  ASSERT_EQ(posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), environ), 0);
  for (int i = 0; i < keysEach; ++i) {
    const std::string key = "parent" + std::to_string(i);
    EXPECT_TRUE(write("Dormivue", key, std::vector<uint8_t>(key.begin(), key.end()))) << key;
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  std::vector<dv::ProfileEntry> entries;
  std::string error;
  ASSERT_TRUE(dv::listProfile("Dormivue", entries, error)) << error;
  std::set<std::string> keys;
  for (const auto& e : entries) {
    if (e.key == "start") continue;
    EXPECT_EQ(std::string(e.data.begin(), e.data.end()), e.key);
    keys.insert(e.key);
  }
  EXPECT_EQ(keys.size(), 2u * keysEach);
}

// Holds a write transaction on the file through a connection of its own.
void holdWriteLock(const std::string& file, std::promise<void>& holding,
                   std::chrono::milliseconds hold) {
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  sqlite3_busy_timeout(db, 5000);
  sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
  sqlite3_exec(db, "INSERT INTO profile VALUES ('Dormivue', 'holder', x'01')", nullptr, nullptr,
               nullptr);
  holding.set_value();
  std::this_thread::sleep_for(hold);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

TEST_F(ProfileTest, LockedDatabaseIsWaitedFor) {
  ASSERT_TRUE(write("Dormivue", "Astrevo", {1, 2}));
  std::promise<void> holding;
  std::thread holder(holdWriteLock, file_, std::ref(holding), std::chrono::milliseconds(300));
  holding.get_future().wait();

  std::array<uint8_t, 8> buffer{};
  ULONG size = buffer.size();
  EXPECT_EQ(PrfQueryProfileData(HINI_USERPROFILE, "Dormivue", "Astrevo", buffer.data(), &size),
            TRUE);
  EXPECT_TRUE(write("Dormivue", "Caromel", {3}));
  holder.join();

  size = buffer.size();
  EXPECT_EQ(PrfQueryProfileData(HINI_USERPROFILE, "Dormivue", "holder", buffer.data(), &size),
            TRUE);
  size = buffer.size();
  EXPECT_EQ(PrfQueryProfileData(HINI_USERPROFILE, "Dormivue", "Caromel", buffer.data(), &size),
            TRUE);
  EXPECT_EQ(dv::profileProblem(), "");
}

// A read that gave up on a lock says nothing about what is stored: the module would
// take its defaults, and writing them would lose the user's settings once the lock
// is gone. Until the entry is read again, its writes are refused; other entries'
// are not.
TEST_F(ProfileTest, AnEntryThatCouldNotBeReadIsNotWrittenOverBlind) {
  ASSERT_TRUE(write("Dormivue", "Astrevo", {1, 2}));
  dv::setProfilePath(file_);  // closes our connection, so that the lock can be taken
  setenv("DORMIVUE_PROFILE_WAIT_MS", "50", 1);
  std::array<uint8_t, 8> buffer{};
  ULONG size = buffer.size();
  {
    ProfileLock lock(file_);
    EXPECT_EQ(PrfQueryProfileData(HINI_USERPROFILE, "Dormivue", "Astrevo", buffer.data(), &size),
              FALSE);
  }
  unsetenv("DORMIVUE_PROFILE_WAIT_MS");
  EXPECT_TRUE(dv::profileReadFailed("Dormivue", "Astrevo"));
  EXPECT_FALSE(write("Dormivue", "Astrevo", {9}));
  EXPECT_NE(dv::profileProblem().find("left alone"), std::string::npos) << dv::profileProblem();
  EXPECT_TRUE(write("Dormivue", "Caromel", {3}));

  size = buffer.size();
  ASSERT_EQ(PrfQueryProfileData(HINI_USERPROFILE, "Dormivue", "Astrevo", buffer.data(), &size),
            TRUE);
  EXPECT_EQ(size, 2u);
  EXPECT_EQ(buffer[0], 1);
  EXPECT_FALSE(dv::profileReadFailed("Dormivue", "Astrevo"));
  EXPECT_TRUE(write("Dormivue", "Astrevo", {9}));
}

}  // namespace
