// The host's reading of the modules' settings records.
#include <gtest/gtest.h>

#include "profile_records.h"

namespace {

std::vector<uint8_t> record(std::initializer_list<uint32_t> words) {
  std::vector<uint8_t> bytes;
  for (const uint32_t w : words) {
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(w >> shift));
  }
  return bytes;
}

struct Case {
  const char* key;
  std::vector<uint8_t> data;
  const char* expected;
};

TEST(ProfileRecords, DescribesEachLayoutAndFlagsWhatTheModulesWouldNotTake) {
  const Case cases[] = {
      {"Tessmap", record({0x00010002, 1, 4, 60}),
       "Tessmap: version=0x00010002 enabled=1 speed=4 points=60"},
      {"Caromel", record({0x00010002, 1, 2, 32, 10, 0}),
       "Caromel: version=0x00010002 enabled=1 speed=2 lineCount=32 colourRun=10 blankFirst=0"},
      {"Astrevo", record({0x00010002, 0, 4, 32}),
       "Astrevo: version=0x00010002 enabled=0 speed=4 starCount=32"},
      {"Ledwink", record({0x00010002, 1, 4, 3}),
       "Ledwink: version=0x00010002 enabled=1 speed=4 pattern=3 (Walking One)"},
      {"Tessmap", record({0x00010002, 5, 4, 200}),
       "Tessmap: version=0x00010002 enabled=5 speed=4 points=200 (outside 5..125)"},
      {"Ledwink", record({0x00010002, 1, 9, static_cast<uint32_t>(-1)}),
       "Ledwink: version=0x00010002 enabled=1 speed=9 (outside 0..4) pattern=-1 (outside 0..4)"},
      {"Astrevo", record({0x00010001, 1, 4, 32}),
       "Astrevo: version=0x00010001 (not 0x00010002: the module replaces it) enabled=1 speed=4 "
       "starCount=32"},
      {"Caromel", record({0x00010002, 1, 2, 32}),
       "Caromel: 16 bytes, not 24 (the module replaces it): "
       "02000100010000000200000020000000"},
      {"Boxmover", {0xde, 0xad, 0x01}, "Boxmover: 3 bytes dead01"},
      {"Tessmap", {}, "Tessmap: 0 bytes, not 16 (the module replaces it): "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(host::describeRecord(c.key, c.data), c.expected);
  }
}

}  // namespace
