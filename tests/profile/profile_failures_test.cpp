// The kinds of profile failure and their rules for the next call: what is mended is
// used again (a lock released, a full disk freed, a folder made), what is damaged is
// not, and every write leaves its outcome for the host to report.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <sqlite3.h>
#include <fstream>
#include <functional>
#include <memory>

#include "dormivue/host/messages.h"
#include "dormivue/host/profile.h"
#include "profile_fixture.h"
#include "profile_lock.h"

namespace {

using dv::ProfileFailure;
using ::testing::StartsWith;

// Files stop growing past `bytes`, as on a full disk; ended, they grow again.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &before_);
    previousHandler_ = signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, before_.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() { lift(); }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  void lift() {
    if (lifted_) return;
    lifted_ = true;
    setrlimit(RLIMIT_FSIZE, &before_);
    signal(SIGXFSZ, previousHandler_);
  }

 private:
  rlimit before_{};
  sighandler_t previousHandler_ = SIG_DFL;
  bool lifted_ = false;
};

// A profile made to fail, and the mending of it. The profile's path is set already.
struct Spoiled {
  std::string file;
  std::function<void()> mend;
};

enum class Connection { open, closed };

// A profile in the write-ahead mode that holds one entry.
std::string profileWithAnEntry(const std::filesystem::path& folder, Connection connection) {
  const std::string file = (folder / "profile.db").string();
  dv::setProfilePath(file);
  EXPECT_EQ(PrfWriteProfileData(HINI_USERPROFILE, "Other", "entry", "\1", 1), TRUE);
  if (connection == Connection::closed) dv::setProfilePath(file);
  return file;
}

std::string pathIn(const std::filesystem::path& folder, const char* name) {
  const std::string file = (folder / name).string();
  dv::setProfilePath(file);
  return file;
}

struct KindCase {
  const char* name;
  ProfileFailure kind;
  const char* line;  // how the sink's line goes on after "the user profile FILE"
  std::function<Spoiled(const std::filesystem::path& folder)> spoil;
  bool triedAgain;  // a write after the mending is stored
};

class ProfileFailureTest : public ProfileTest {
 protected:
  void SetUp() override {
    ProfileTest::SetUp();
    dv::setMessageSink([this](const std::string& message) { messages_.push_back(message); });
  }
  void TearDown() override {
    dv::setMessageSink(nullptr);
    ProfileTest::TearDown();
  }
  std::vector<std::string> messages_;
};

TEST_F(ProfileFailureTest, EachKindSaysItselfAndKeepsItsRuleForTheNextCall) {
  const KindCase cases[] = {
      {"in a missing folder", ProfileFailure::cannotOpen, " cannot be opened: its folder ",
       [](const std::filesystem::path& folder) {
         const auto missing = folder / "missing";
         return Spoiled{pathIn(folder, "missing/profile.db"),
                        [missing] { std::filesystem::create_directory(missing); }};
       },
       true},
      {"a folder", ProfileFailure::cannotOpen, " cannot be opened: it is a folder;",
       [](const std::filesystem::path& folder) {
         const std::string file = pathIn(folder, "profile.db");
         std::filesystem::create_directory(file);
         return Spoiled{file, [file] { std::filesystem::remove(file); }};
       },
       true},
      {"locked by another program", ProfileFailure::locked,
       " stayed locked by another program; the next use tries again",
       [](const std::filesystem::path& folder) {
         const std::string file = profileWithAnEntry(folder, Connection::closed);
         auto lock = std::make_shared<ProfileLock>(file);
         return Spoiled{file, [lock] { lock->release(); }};
       },
       true},
      {"on a full disk as it is opened", ProfileFailure::ioError, " could not be read or written: ",
       [](const std::filesystem::path& folder) {
         // In the write-ahead mode, the file's first use makes a -shm file of 32 KiB.
         const std::string file = profileWithAnEntry(folder, Connection::closed);
         auto limit = std::make_shared<FileSizeLimit>(16384);
         return Spoiled{file, [limit] { limit->lift(); }};
       },
       true},
      {"on a full disk while it is open", ProfileFailure::ioError,
       " could not be read or written: ",
       [](const std::filesystem::path& folder) {
         // The next write adds to the write-ahead log.
         const std::string file = profileWithAnEntry(folder, Connection::open);
         auto limit = std::make_shared<FileSizeLimit>(std::filesystem::file_size(file + "-wal"));
         return Spoiled{file, [limit] { limit->lift(); }};
       },
       true},
      {"damaged", ProfileFailure::damaged, " is not a readable database: ",
       [](const std::filesystem::path& folder) {
         const std::string file = pathIn(folder, "profile.db");
         std::ofstream(file) << "a letter, not a database";
         return Spoiled{file, [file] { std::filesystem::remove(file); }};
       },
       false},
  };
  int folderNumber = 0;
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto folder = folder_ / std::to_string(++folderNumber);
    std::filesystem::create_directory(folder);
    messages_.clear();
    const Spoiled spoiled = c.spoil(folder);
    setenv("DORMIVUE_PROFILE_WAIT_MS", "50", 1);
    EXPECT_FALSE(write("Dormivue", "Caromel", {7}));
    unsetenv("DORMIVUE_PROFILE_WAIT_MS");
    const dv::ProfileWrite failed = dv::lastProfileWrite("Dormivue", "Caromel");
    EXPECT_EQ(failed.failure, c.kind);
    EXPECT_EQ(failed.data, std::vector<uint8_t>{7});
    EXPECT_THAT(failed.reason, StartsWith("the user profile " + spoiled.file));
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_THAT(messages_[0], StartsWith("the user profile " + spoiled.file + c.line));

    spoiled.mend();
    EXPECT_EQ(write("Dormivue", "Caromel", {8}), c.triedAgain);
    const dv::ProfileWrite next = dv::lastProfileWrite("Dormivue", "Caromel");
    EXPECT_EQ(next.failure == ProfileFailure::none, c.triedAgain);
    EXPECT_EQ(next.number, failed.number + 1);
  }
}

}  // namespace
