/*
 * Points the profile at files that are not usable databases and checks that they are refused
 * without being changed. Each test makes the damaged bytes and hands them to expectUnusable, which
 * writes them to the profile's path, runs queries, a write and a listing, and then compares
 * message, problem text and file contents. The path must be set after the bytes are written, since
 * setting it makes the next call open the file anew.
 */
#include <gmock/gmock.h>

#include <fstream>

#include "dormivue/host/messages.h"
#include "dormivue/host/profile.h"
#include "profile_fixture.h"

namespace {

using ::testing::MatchesRegex;

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// Whole copies of the 38-byte sentence are added until 8192 is reached, so the result has 216 * 38
// = 8208 bytes.
std::vector<uint8_t> garbage() {
  std::vector<uint8_t> bytes;
  const std::string text = "these are my settings, not a database\n";
  while (bytes.size() < 8192) bytes.insert(bytes.end(), text.begin(), text.end());
  return bytes;
}

class ProfileDamageTest : public ProfileTest {
 protected:
  // A real profile whose table pages were overwritten afterwards.
  std::vector<uint8_t> damagedDatabase() {
    for (int i = 0; i < 50; ++i) write("Dormivue", "key" + std::to_string(i), {1, 2, 3, 4});
    // Moving to another path closes the database, so that what the write-ahead log held is in the
    // file before it is read.
    dv::setProfilePath((folder_ / "elsewhere.db").string());
    auto bytes = fileBytes(file_);
    EXPECT_GE(bytes.size(), 8192u);
    // The first 4096 bytes, with SQLite's header, stay intact: the file still looks like a
    // database and the damage shows only further in.
    std::fill(bytes.begin() + 4096, bytes.begin() + std::min<size_t>(bytes.size(), 8192), 0x5A);
    return bytes;
  }

  void expectUnusable(const std::vector<uint8_t>& contents) {
    writeFile(file_, contents);
    // Setting the path, even to the same file, also starts the once-only report afresh; the loop
    // over short files relies on one message per round.
    dv::setProfilePath(file_);
    std::vector<std::string> messages;
    dv::setMessageSink([&messages](const std::string& message) { messages.push_back(message); });
    testing::internal::CaptureStderr();
    std::array<uint8_t, 16> buffer{};
    ULONG size = buffer.size();
    EXPECT_EQ(PrfQueryProfileData(HINI_USERPROFILE, "Dormivue", "key1", buffer.data(), &size),
              FALSE);
    EXPECT_FALSE(write("Dormivue", "key1", {9}));
    EXPECT_EQ(PrfQueryProfileData(HINI_USERPROFILE, "Dormivue", "key1", buffer.data(), &size),
              FALSE);
    std::vector<dv::ProfileEntry> entries;
    std::string error;
    EXPECT_FALSE(dv::listProfile("", entries, error));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "the host's sink shows problems";
    // The sink refers to the local vector, so it must go before this function returns, and the
    // ASSERT below can return early.
    dv::setMessageSink(nullptr);

    ASSERT_EQ(messages.size(), 1u) << "once, however many calls meet it";
    const std::string line = "the user profile " + file_ + " is not a readable database: ";
    EXPECT_EQ(messages[0].rfind(line, 0), 0u) << messages[0];
    EXPECT_THAT(messages[0], MatchesRegex("[^\n]*; settings are not stored")) << "one line";
    EXPECT_EQ(dv::profileProblem(), messages[0]);
    EXPECT_EQ(error, dv::profileProblem());
    EXPECT_EQ(fileBytes(file_), contents) << "the file must be left as it was";
  }
};

TEST_F(ProfileDamageTest, FileThatIsNotADatabaseIsLeftAlone) {
  expectUnusable(garbage());
}

// Shorter than one page: SQLite alone would take these for an empty database and
// write a fresh one over them.
TEST_F(ProfileDamageTest, ShortFileThatIsNotADatabaseIsLeftAlone) {
  // The sizes run from 1 byte to 511, one less than SQLite's smallest page of 512.
  const std::vector<std::vector<uint8_t>> shortFiles = {
      {0x01}, {'S', 'Q', 'L'}, std::vector<uint8_t>(100, 0), std::vector<uint8_t>(511, 0x20)};
  for (const auto& contents : shortFiles) {
    SCOPED_TRACE(std::to_string(contents.size()) + " bytes");
    expectUnusable(contents);
  }
}

TEST_F(ProfileDamageTest, DamagedDatabaseIsLeftAlone) {
  expectUnusable(damagedDatabase());
}

TEST_F(ProfileDamageTest, AnotherFileWorksAgain) {
  expectUnusable(garbage());
  dv::setProfilePath((folder_ / "fresh.db").string());
  EXPECT_EQ(dv::profileProblem(), "");
  EXPECT_TRUE(write("Dormivue", "key1", {9}));
}

}  // namespace
