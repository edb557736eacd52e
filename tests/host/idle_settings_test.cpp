// The host's own idle settings record: what `idle` reads, `settings` stores and
// `profile` shows.
#include <gtest/gtest.h>

#include <fstream>

#include "idle_settings.h"
#include "profile_fixture.h"

namespace {

using host::IdleSettings;

// Stores and reads the idle settings through the host's functions and compares the raw record in
// the profile byte for byte. words() builds the expected record with the lowest byte of each word
// first, so 0x00020000 becomes 00 00 02 00. storedBytes() fetches what is really stored, and
// expectDefaults() checks both the fallback values and the message that goes with them.
std::vector<uint8_t> words(std::initializer_list<uint32_t> values) {
  std::vector<uint8_t> bytes;
  for (const uint32_t w : values) {
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(w >> shift));
  }
  return bytes;
}

std::vector<uint8_t> storedBytes() {
  std::vector<uint8_t> data(64);
  // size is the capacity on the way in and the record's length on the way out. A valid record has
  // three words, 12 bytes, so 64 leaves room to notice a longer one.
  ULONG size = static_cast<ULONG>(data.size());
  if (PrfQueryProfileData(HINI_USERPROFILE, "Dormivue", host::idleSettingsKey, data.data(),
                          &size) == 0) {
    return {};
  }
  data.resize(size);
  return data;
}

class IdleSettingsTest : public ProfileTest {};

void expectDefaults(const std::string& expectedProblem) {
  std::string problem;
  const auto settings = host::readIdleSettings("Dormivue", problem);
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->timeoutMinutes, 10u);
  EXPECT_EQ(settings->offAfterMinutes, 0u);
  EXPECT_EQ(problem, expectedProblem);
}

TEST_F(IdleSettingsTest, NothingStoredMeansTheDefaultsWithoutAComplaint) {
  expectDefaults("");
}

TEST_F(IdleSettingsTest, StoredValuesComeBackAndTheRecordIsVersionThenTheTwoWords) {
  // The pairs include the lowest timeout with a monitors-off time of 0, and the highest value of
  // each.
  for (const IdleSettings values :
       {IdleSettings{15, 30}, IdleSettings{1, 0},
        IdleSettings{host::idleTimeoutMinutesMax, host::offAfterMinutesMax}}) {
    std::string error;
    ASSERT_TRUE(host::storeIdleSettings("Dormivue", values, error)) << error;
    EXPECT_EQ(storedBytes(),
              words({host::idleSettingsVersion, values.timeoutMinutes, values.offAfterMinutes}));
    std::string problem;
    const auto read = host::readIdleSettings("Dormivue", problem);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->timeoutMinutes, values.timeoutMinutes);
    EXPECT_EQ(read->offAfterMinutes, values.offAfterMinutes);
    EXPECT_EQ(problem, "");
  }
  std::string problem;
  // Another application name has no record, so it gets the default of 10 and not the values stored
  // above.
  EXPECT_EQ(host::readIdleSettings("Elsewhere", problem)->timeoutMinutes, 10u);
}

TEST_F(IdleSettingsTest, ValuesOutOfRangeAreRefusedAndTheStoredRecordStays) {
  std::string error;
  ASSERT_TRUE(host::storeIdleSettings("Dormivue", {20, 5}, error));
  // 0 is refused as a timeout but valid as a monitors-off time; 721 is one past the limit of
  // either.
  for (const IdleSettings values : {IdleSettings{0, 0}, IdleSettings{721, 0}, IdleSettings{10, 721},
                                    IdleSettings{0xffffffff, 0}}) {
    // Cleared each time, so that the text compared below comes from this call.
    error.clear();
    EXPECT_FALSE(host::storeIdleSettings("Dormivue", values, error));
    EXPECT_EQ(error,
              "the idle timeout must be 1 to 720 minutes and the monitors-off time 0 to 720");
    EXPECT_EQ(storedBytes(), words({host::idleSettingsVersion, 20, 5}));
  }
}

TEST_F(IdleSettingsTest, AnUnfitRecordGivesTheDefaultsAndSaysSoAndIsNotShownDecoded) {
  // The rows break one rule each: a word missing, a word too many, another version, and values
  // just outside their ranges. The last is far longer than a record.
  const std::vector<uint8_t> unfit[] = {
      words({host::idleSettingsVersion, 15}),
      words({host::idleSettingsVersion, 15, 0, 0}),
      words({0x00020000, 15, 0}),
      words({host::idleSettingsVersion, 0, 0}),
      words({host::idleSettingsVersion, 721, 0}),
      words({host::idleSettingsVersion, 15, 721}),
      std::vector<uint8_t>(300, 1),
  };
  for (const auto& record : unfit) {
    ASSERT_TRUE(write("Dormivue", host::idleSettingsKey, record));
    expectDefaults("the stored idle settings are unfit; the defaults apply");
    EXPECT_FALSE(host::describeIdleRecord(host::idleSettingsKey, record.data(), record.size()));
  }
}

TEST_F(IdleSettingsTest, AProfileThatCannotBeReadIsNoDefault) {
  {
    // Overwrites the profile file itself with text that is no profile. The read must then return
    // nothing, so a caller can tell this from a missing record, which gives the defaults.
    std::ofstream out(file_, std::ios::binary);
    out << std::string(4096, 'x');
  }
  std::string problem;
  EXPECT_FALSE(host::readIdleSettings("Dormivue", problem));
  EXPECT_EQ(problem, "the idle settings could not be read from the user profile");
}

TEST(IdleRecord, IsDescribedOnlyUnderItsOwnKey) {
  const auto record = words({host::idleSettingsVersion, 12, 3});
  EXPECT_EQ(host::describeIdleRecord(host::idleSettingsKey, record.data(), record.size()),
            "timeout=12 offAfter=3");
  // The bytes are the same valid record; only the key differs, so the key alone must decide.
  EXPECT_FALSE(host::describeIdleRecord("Caromel", record.data(), record.size()));
}

}  // namespace
