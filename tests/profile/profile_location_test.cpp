/*
 * Checks where the profile is stored when no path is given: USER_INI first, then XDG_CONFIG_HOME,
 * then .config under HOME. Each test sets the variables through ScopedEnvironment and then calls
 * useDefaultLocation, because the fixture's SetUp has already given a path that would override
 * them. A write follows where a test must see the file and its folder created. The last two tests
 * go back to given paths.
 */
#include <sys/stat.h>

#include <optional>

#include "dormivue/host/profile.h"
#include "profile_fixture.h"

namespace {

// Sets or clears an environment variable for one test and puts it back afterwards.
class ScopedEnvironment {
 public:
  // The name is kept as a pointer, not copied, so it must outlive the object; the tests pass
  // string literals.
  ScopedEnvironment(const char* name, const char* value) : name_(name) {
    // An unset variable leaves old_ empty, which differs from one set to "", so the destructor can
    // restore either state.
    if (const char* old = getenv(name)) old_ = old;
    if (value == nullptr) {
      unsetenv(name);
    } else {
      setenv(name, value, 1);
    }
  }
  ~ScopedEnvironment() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  // A copy would restore the variable a second time, possibly over a later setting.
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

mode_t permissions(const std::filesystem::path& path) {
  struct stat info {};
  // A path that cannot be read gives 0, so a missing folder fails the comparison with 0700.
  if (stat(path.c_str(), &info) != 0) return 0;
  return info.st_mode & 07777;
}

class ProfileLocationTest : public ProfileTest {
 protected:
  // Forgets the path given in SetUp, so that the environment decides again.
  void useDefaultLocation() { dv::setProfilePath(""); }
};

TEST_F(ProfileLocationTest, UserIniComesFirst) {
  const std::string chosen = (folder_ / "chosen.db").string();
  const std::string xdg = (folder_ / "xdg").string();
  ScopedEnvironment userIni("USER_INI", chosen.c_str());
  ScopedEnvironment config("XDG_CONFIG_HOME", xdg.c_str());
  useDefaultLocation();
  EXPECT_EQ(dv::profilePath(), chosen);
  ASSERT_TRUE(write("Dormivue", "Ledwink", {1, 2, 3}));
  EXPECT_TRUE(std::filesystem::exists(chosen));
  // The location that lost must not even be created as a side effect.
  EXPECT_FALSE(std::filesystem::exists(xdg));
}

TEST_F(ProfileLocationTest, XdgConfigHomeGetsAPrivateFolder) {
  const auto xdg = folder_ / "xdg";
  ScopedEnvironment userIni("USER_INI", nullptr);
  ScopedEnvironment config("XDG_CONFIG_HOME", xdg.c_str());
  useDefaultLocation();
  const auto expected = xdg / "dormivue" / "user-profile.db";
  EXPECT_EQ(dv::profilePath(), expected.string());
  // Neither xdg nor its dormivue folder exists yet, so the write has to create both.
  ASSERT_TRUE(write("Dormivue", "Ledwink", {1, 2, 3}));
  EXPECT_TRUE(std::filesystem::exists(expected));
  EXPECT_EQ(permissions(xdg / "dormivue"), 0700u);
}

TEST_F(ProfileLocationTest, HomeConfigWhenXdgIsUnsetOrRelative) {
  const auto home = folder_ / "home";
  std::filesystem::create_directory(home);
  ScopedEnvironment userIni("USER_INI", nullptr);
  ScopedEnvironment homeVariable("HOME", home.c_str());
  const auto expected = home / ".config" / "dormivue" / "user-profile.db";
  // The cast gives the list's elements one type; a bare nullptr beside string literals would not
  // compile.
  for (const char* xdg : {static_cast<const char*>(nullptr), "", "relative/config"}) {
    SCOPED_TRACE(xdg == nullptr ? "unset" : xdg);
    ScopedEnvironment config("XDG_CONFIG_HOME", xdg);
    useDefaultLocation();
    EXPECT_EQ(dv::profilePath(), expected.string());
  }
  // The loop's ScopedEnvironment put the outer value back at the end of each round, so the
  // variable must be unset again before the write.
  ScopedEnvironment unset("XDG_CONFIG_HOME", nullptr);
  useDefaultLocation();
  ASSERT_TRUE(write("Dormivue", "Ledwink", {1, 2, 3}));
  EXPECT_TRUE(std::filesystem::exists(expected));
  EXPECT_EQ(permissions(home / ".config" / "dormivue"), 0700u);
}

TEST_F(ProfileLocationTest, GivenPathOverridesEnvironmentAndReopens) {
  ASSERT_TRUE(write("Dormivue", "Ledwink", {1}));
  const std::string other = (folder_ / "other.db").string();
  dv::setProfilePath(other);
  EXPECT_EQ(dv::profilePath(), other);
  ULONG size = 0;
  // The entry lives in the first file, so after the switch it must be missing here.
  EXPECT_EQ(PrfQueryProfileData(HINI_USERPROFILE, "Dormivue", "Ledwink", nullptr, &size), FALSE);
  ASSERT_TRUE(write("Dormivue", "Ledwink", {2}));
  dv::setProfilePath(file_);
  uint8_t value = 0;
  size = 1;
  // Back in the first file the value is 1, not the 2 written to the other: the files share no
  // entries.
  ASSERT_EQ(PrfQueryProfileData(HINI_USERPROFILE, "Dormivue", "Ledwink", &value, &size), TRUE);
  EXPECT_EQ(value, 1);
}

TEST_F(ProfileLocationTest, UnopenableFileFailsCleanly) {
  dv::setProfilePath((folder_ / "no-such-folder" / "profile.db").string());
  EXPECT_FALSE(write("Dormivue", "Ledwink", {1}));
  // A missing folder on a given path is reported by name, unlike the default locations, whose
  // folders are created.
  EXPECT_NE(dv::profileProblem().find("no-such-folder"), std::string::npos);
}

}  // namespace
