// The ways a store can fail, each met by `configure --set`, by `run --set` and by an
// XScreenSaver program's option: configure says "not stored" and why, and fails; a run
// uses the values all the same and says once that they were not kept. What was stored
// before stays as it was, and nothing is left behind to block the next writer.
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "journal_reader.h"
#include "profile_lock.h"
#include "program_run.h"
#include "xvfb_server.h"

namespace {

using dvtest::ScratchFolder;

const bool asRoot = geteuid() == 0;

// Caromel's record: version, enabled, speed, lineCount, colourRun, blankFirst.
constexpr const char* storedBefore = "lineCount=5";
constexpr const char* recordWithThreeLines = "020001000100000002000000030000000a00000000000000";

std::string profileLine(const ScratchFolder& folder) {
  for (const auto& line : dvtest::lines(dvtest::runDormivue(folder, {"profile"}).out)) {
    if (line.rfind("Caromel:", 0) == 0) return line;
  }
  return "";
}

// What the profile's folder holds besides the profile itself.
bool sideFilesLeft(const std::string& profile) {
  return std::filesystem::exists(profile + "-shm") || std::filesystem::exists(profile + "-wal");
}

// A profile made to fail, for as long as the object lives.
struct Spoiled {
  std::string profile;                     // the file USER_INI names
  std::map<std::string, std::string> env;  // what the program is run with
  dvtest::ChildSetup setup;                // how: as another user, with a file size limit
  std::shared_ptr<void> holder;            // a lock, another program's connection
  bool kept = true;                        // what was stored before can be read back
};

struct Way {
  const char* name;
  bool needsRoot;  // only root can give files to another user
  std::function<Spoiled(const ScratchFolder&)> spoil;
  const char* reason;  // after "the user profile PROFILE"
  bool traced;         // a journal can be written beside it
};

// As root, file modes bind only another user: the program runs as nobody then, in a
// folder that nobody may use.
dvtest::ChildSetup anotherUser() {
  return {.unprivileged = true};
}

void openToEveryone(const ScratchFolder& folder) {
  chmod(folder.path().c_str(), 0777);
}

void storeAsRunner(const ScratchFolder& folder, const dvtest::ChildSetup& setup) {
  const auto stored = dvtest::runDormivueWith(
      folder, {"configure", "bounce", "--set", storedBefore}, setup, {{"DISPLAY", ""}});
  ASSERT_EQ(stored.exitCode, 0) << stored.err;
}

const Way ways[] = {
    {"the profile is a folder", false,
     [](const ScratchFolder& folder) {
       std::filesystem::create_directory(folder.file("profile.db"));
       return Spoiled{folder.file("profile.db"), {}, {}, nullptr, false};
     },
     " cannot be opened: it is a folder", true},
    {"in a missing folder", false,
     [](const ScratchFolder& folder) {
       const std::string profile = folder.file("missing/profile.db");
       return Spoiled{profile, {{"USER_INI", profile}}, {}, nullptr, false};
     },
     " cannot be opened: its folder @/missing does not exist", true},
    {"read only", false,
     [](const ScratchFolder& folder) {
       storeAsRunner(folder, {});
       chmod(folder.file("profile.db").c_str(), 0444);
       openToEveryone(folder);
       const dvtest::ChildSetup setup = asRoot ? anotherUser() : dvtest::ChildSetup{};
       return Spoiled{folder.file("profile.db"), {}, setup, nullptr};
     },
     " is read only (the file cannot be written)", true},
    {"locked by another program", false,
     [](const ScratchFolder& folder) {
       storeAsRunner(folder, {});
       return Spoiled{folder.file("profile.db"),
                      {{"DORMIVUE_PROFILE_WAIT_MS", "100"}},
                      {},
                      std::make_shared<ProfileLock>(folder.file("profile.db"))};
     },
     " stayed locked by another program", true},
    // The profile keeps the write-ahead log, whose -shm file needs 32 KiB.
    {"on a full disk", false,
     [](const ScratchFolder& folder) {
       storeAsRunner(folder, {});
       return Spoiled{folder.file("profile.db"), {}, {.fileSizeLimit = 16384}, nullptr};
     },
     " could not be read or written: disk I/O error (File too large)", false},
    {"damaged", false,
     [](const ScratchFolder& folder) {
       std::ofstream(folder.file("profile.db")) << "a letter, not a database";
       return Spoiled{folder.file("profile.db"), {}, {}, nullptr, false};
     },
     " is not a readable database: the file does not begin as an SQLite database", true},
    // Another user's program keeps the profile open: its -wal and -shm are its own.
    {"its -wal and -shm belong to another user", true,
     [](const ScratchFolder& folder) {
       openToEveryone(folder);
       storeAsRunner(folder, anotherUser());
       const std::string profile = folder.file("profile.db");
       sqlite3* db = nullptr;
       sqlite3_open(profile.c_str(), &db);
       sqlite3_exec(db, "INSERT INTO profile VALUES ('Other', 'entry', x'01')", nullptr, nullptr,
                    nullptr);
       EXPECT_EQ(chown((profile + "-wal").c_str(), 0, 0), 0);
       EXPECT_EQ(chown((profile + "-shm").c_str(), 0, 0), 0);
       std::shared_ptr<void> connection(
           db, [](void* held) { sqlite3_close(static_cast<sqlite3*>(held)); });
       return Spoiled{profile, {}, anotherUser(), connection};
     },
     " is read only (@/profile.db-wal belongs to another user)", true},
};

std::string expectedReason(const Way& way, const ScratchFolder& folder, const Spoiled& spoiled) {
  std::string reason = std::string("the user profile ") + spoiled.profile + way.reason;
  for (size_t at; (at = reason.find('@')) != std::string::npos;) {
    reason.replace(at, 1, folder.path());
  }
  return reason;
}

// Locked: the stored record was not read, so the module's others are its defaults.
std::string leftAlone(const Way& way, const std::string& reason) {
  const std::string name = way.name;
  if (name == "locked by another program" || name == "on a full disk") {
    return "its stored settings could not be read, so they were left alone: " + reason;
  }
  return reason;
}

std::vector<std::string> programLines(const std::string& err) {
  std::vector<std::string> said;
  for (const std::string& line : dvtest::lines(err)) {
    if (line.rfind("dormivue", 0) == 0) said.push_back(line);
  }
  return said;
}

// What became of the record stored before: there still, unless it never was.
void expectKept(const ScratchFolder& folder, const Spoiled& spoiled) {
  if (!spoiled.kept) return;
  EXPECT_EQ(profileLine(folder),
            "Caromel: version=0x00010002 enabled=1 speed=2 lineCount=5 "
            "colourRun=10 blankFirst=0");
}

TEST(StoreFaults, ConfigureSaysNotStoredAndWhy) {
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    if (way.needsRoot && !asRoot) continue;
    ScratchFolder folder;
    Spoiled spoiled = way.spoil(folder);
    const auto result = dvtest::runDormivueWith(
        folder, {"configure", "bounce", "--set", "lineCount=3"}, spoiled.setup, spoiled.env);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(programLines(result.err),
              std::vector<std::string>{"dormivue: Caromel: not stored: " +
                                       leftAlone(way, expectedReason(way, folder, spoiled))})
        << result.err;
    spoiled.holder.reset();
    expectKept(folder, spoiled);
    EXPECT_FALSE(way.name == std::string("read only") && sideFilesLeft(spoiled.profile))
        << "a -shm made for reading stays behind";
  }
}

class StoreFaultsOnADisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    if (server_.display().empty()) GTEST_SKIP() << server_.error();
  }

  // The program runs one second in a small window of its own.
  void expectRunsWithTheValues(const std::string& programName,
                               const std::vector<std::string>& options) {
    for (const Way& way : ways) {
      SCOPED_TRACE(way.name);
      if (way.needsRoot && !asRoot) continue;
      ScratchFolder folder;
      Spoiled spoiled = way.spoil(folder);
      spoiled.setup.programName = programName;
      spoiled.env["DISPLAY"] = server_.display();
      spoiled.env["SDL_AUDIODRIVER"] = "dummy";
      // Where another user may keep the keyboard lights' lock.
      if (spoiled.setup.unprivileged) spoiled.env["XDG_RUNTIME_DIR"] = folder.path();
      std::vector<std::string> args = options;
      args.insert(args.end(), {"--window", "64x64", "--seconds", "1", "--leds", "simulated"});
      const std::string trace = folder.file("trace.jsonl");
      if (way.traced) args.insert(args.end(), {"--trace", trace});
      const auto result = dvtest::runDormivueWith(folder, args, spoiled.setup, spoiled.env);
      EXPECT_EQ(result.exitCode, 0) << result.err;
      EXPECT_EQ(programLines(result.err),
                std::vector<std::string>{
                    "dormivue: Caromel: the settings given apply to this run but were not kept: " +
                    leftAlone(way, expectedReason(way, folder, spoiled))})
          << result.err;
      if (way.traced) {
        const auto journal = readJournal(trace);
        ASSERT_FALSE(journal.empty());
        EXPECT_EQ(journal.front().text("settings"), recordWithThreeLines);
      }
      spoiled.holder.reset();
      expectKept(folder, spoiled);
    }
  }

  dvtest::XvfbServer server_;
};

TEST_F(StoreFaultsOnADisplay, RunSetAppliesTheValuesAndSaysTheyWereNotKept) {
  expectRunsWithTheValues("", {"run", "bounce", "--set", "lineCount=3"});
}

TEST_F(StoreFaultsOnADisplay, AnXScreenSaverProgramsOptionsApplyAndItSaysTheyWereNotKept) {
  expectRunsWithTheValues("dormivue-bounce", {"--lineCount", "3"});
}

// Earlier versions left a -shm file with the file's 0444 mode after reading a file
// that could not be written; once the file may be written again, so may the profile.
TEST(StoreFaults, AShmLeftByAReadOnlySpellDoesNotBlockTheNextWriter) {
  ScratchFolder folder;
  const dvtest::ChildSetup setup = asRoot ? anotherUser() : dvtest::ChildSetup{};
  openToEveryone(folder);
  storeAsRunner(folder, setup);
  const std::string profile = folder.file("profile.db");
  for (const auto& [suffix, bytes] : {std::pair{"-shm", 32768}, std::pair{"-wal", 0}}) {
    const std::string side = profile + suffix;
    std::ofstream(side) << std::string(bytes, '\0');
    if (asRoot) {
      ASSERT_EQ(chown(side.c_str(), 65534, 65534), 0);
    }
    chmod(side.c_str(), 0444);
  }
  const auto result = dvtest::runDormivueWith(
      folder, {"configure", "bounce", "--set", "lineCount=9"}, setup, {{"DISPLAY", ""}});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, "Caromel: stored\n");
  EXPECT_EQ(profileLine(folder),
            "Caromel: version=0x00010002 enabled=1 speed=2 lineCount=9 colourRun=10 blankFirst=0");
}

}  // namespace
