// Where the lock and state files lie without $XDG_RUNTIME_DIR: a folder of the user's
// own, never one that another user could have made first.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "lights_files.h"
#include "program_run.h"

namespace {

namespace fs = std::filesystem;

// The variables the folder is chosen by, set for one test and put back after it.
class LightsFolder : public ::testing::Test {
 protected:
  // The values are saved before the first change. HOME then points into the scratch folder, so
  // that the default state folder is made there and not in the real home.
  void SetUp() override {
    for (const char* name : names) {
      const char* value = std::getenv(name);
      saved_.push_back(value != nullptr ? std::optional<std::string>(value) : std::nullopt);
    }
    unsetenv("XDG_RUNTIME_DIR");
    unsetenv("XDG_STATE_HOME");
    setenv("HOME", scratch_.path().c_str(), 1);
  }
  void TearDown() override {
    // Pairs each name with its saved value by index, so both lists must keep the same order.
    for (size_t i = 0; i < std::size(names); ++i) {
      if (saved_[i]) {
        setenv(names[i], saved_[i]->c_str(), 1);
      } else {
        unsetenv(names[i]);
      }
    }
  }

  // Uses lstat so that a link would show its own mode, not its target's. The mask drops the file
  // type bits; a missing path gives 0, which fails the comparisons with 0700.
  static mode_t modeOf(const std::string& path) {
    struct stat info {};
    lstat(path.c_str(), &info);
    return info.st_mode & 07777;
  }

  static constexpr const char* names[] = {"XDG_RUNTIME_DIR", "XDG_STATE_HOME", "HOME"};
  std::vector<std::optional<std::string>> saved_;
  dvtest::ScratchFolder scratch_;
};

TEST_F(LightsFolder, TheRuntimeFolderElseAStateFolderMadeForTheUserAlone) {
  std::string error;
  setenv("XDG_RUNTIME_DIR", scratch_.path().c_str(), 1);
  // The runtime folder is used as it is, with no subfolder added.
  EXPECT_EQ(host::leds::lightsFolder(error), scratch_.path());
  unsetenv("XDG_RUNTIME_DIR");

  const std::string home = scratch_.file(".local/state/dormivue");
  EXPECT_EQ(host::leds::lightsFolder(error), home) << error;
  EXPECT_EQ(modeOf(home), 0700u);
  // The parents made on the way are closed to others as well, not just the last folder.
  EXPECT_EQ(modeOf(scratch_.file(".local")), 0700u);

  const std::string state = scratch_.file("state");
  setenv("XDG_STATE_HOME", state.c_str(), 1);
  EXPECT_EQ(host::leds::lightsFolder(error), state + "/dormivue") << error;
  EXPECT_EQ(modeOf(state + "/dormivue"), 0700u);
  // Relative paths are not the user's folders: the variables then count as unset.
  setenv("XDG_STATE_HOME", "relative", 1);
  setenv("XDG_RUNTIME_DIR", "relative", 1);
  // With both variables ignored the choice falls to HOME again, and the folder made earlier is
  // accepted as it stands.
  EXPECT_EQ(host::leds::lightsFolder(error), home) << error;
}

TEST_F(LightsFolder, AFolderThatOthersMayWriteOrThatIsALinkIsRefused) {
  const std::string state = scratch_.file("state");
  setenv("XDG_STATE_HOME", state.c_str(), 1);
  // The parent is made beforehand, so the state of the last folder alone decides each case.
  fs::create_directories(state);
  const std::string folder = state + "/dormivue";
  struct Case {
    const char* name;
    // Puts something unsuitable at the first path; the second is a spare place for a link's
    // target.
    void (*make)(const std::string& folder, const std::string& elsewhere);
  };
  const Case cases[] = {
      {"written by others",
       [](const std::string& f, const std::string&) {
         fs::create_directory(f);
         // A separate chmod is needed because the umask could take the write bits from a newly
         // made folder.
         chmod(f.c_str(), 0777);
       }},
      {"written by the group",
       [](const std::string& f, const std::string&) {
         fs::create_directory(f);
         // This is 0700 plus the group's write bit, so that one bit must be enough for a refusal.
         chmod(f.c_str(), 0720);
       }},
      {"a link to a folder",
       [](const std::string& f, const std::string& elsewhere) {
         // The target is a real folder of this user's, so a check that followed the link could
         // accept it.
         fs::create_directory(elsewhere);
         fs::create_directory_symlink(elsewhere, f);
       }},
      {"a file",
       [](const std::string& f, const std::string&) {
         FILE* made = fopen(f.c_str(), "w");
         fclose(made);
       }},
      {"another user's",
       [](const std::string& f, const std::string&) {
         fs::create_directory(f);
         // The mode is the accepted one, which leaves the owner as the reason to refuse.
         chmod(f.c_str(), 0700);
         [[maybe_unused]] const int changed = chown(f.c_str(), 65534, 65534);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (std::string(c.name) == "another user's" && geteuid() != 0) continue;  // needs root
    c.make(folder, scratch_.file("elsewhere"));
    std::string error;
    EXPECT_EQ(host::leds::lightsFolder(error), std::nullopt);
    EXPECT_NE(error.find("is not a folder of this user's alone"), std::string::npos) << error;
    // Removes a link itself and not its target, which goes next; the following case needs both
    // paths free.
    fs::remove(folder);
    fs::remove_all(scratch_.file("elsewhere"));
  }
}

}  // namespace
