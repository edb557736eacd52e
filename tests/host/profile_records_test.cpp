// The host's reading of a settings record through a module's settings table.
#include <gtest/gtest.h>

#include <iterator>

#include "profile_records.h"

namespace {

// Words are laid down low byte first, so 0x00010002 becomes 02 00 01 00, as the hex dump expected
// below shows. Negative values are passed as their two's complement words.
std::vector<uint8_t> record(std::initializer_list<uint32_t> words) {
  std::vector<uint8_t> bytes;
  for (const uint32_t w : words) {
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(w >> shift));
  }
  return bytes;
}

// One field of every kind, as a module's table would give them.
const char* const shapeNames[] = {"Round", "Square"};
// The number after each name is the field's byte offset. Five fields of four bytes fill exactly
// the 20 bytes that the table gives as the record's size.
const DvSettingsField fields[] = {
    {"version", 0, 0x00010002, 0x00010002, 0x00010002, 0, DV_FIELD_VERSION, nullptr, 0},
    {"enabled", 4, 0, 1, 1, 3001, DV_FIELD_FLAG, nullptr, 0},
    {"speed", 8, 0, 4, 4, 4001, DV_FIELD_NUMBER, nullptr, 0},
    {"shape", 12, 0, 1, 0, 3002, DV_FIELD_LIST, shapeNames, 2},
    {"count", 16, -3, 30, 7, 3003, DV_FIELD_NUMBER, nullptr, 0},
};
const DvSettingsTable table{20, fields, std::size(fields)};

struct Case {
  std::vector<uint8_t> data;
  const DvSettingsTable* table;
  const char* expected;
};

TEST(ProfileRecords, DescribesEachFieldByItsKindAndFlagsWhatTheModuleWouldNotTake) {
  // A record of the wrong size is shown as raw hex with no field read, while one of the right size
  // but another version still has its fields described. A flag of 5 is not marked as outside its
  // range. Without a table there is only the size and the hex.
  const Case cases[] = {
      {record({0x00010002, 1, 4, 1, 7}), &table,
       "Boxes: version=0x00010002 enabled=1 speed=4 shape=1 (Square) count=7"},
      {record({0x00010002, 5, 4, 0, static_cast<uint32_t>(-3)}), &table,
       "Boxes: version=0x00010002 enabled=5 speed=4 shape=0 (Round) count=-3"},
      {record({0x00010002, 1, 9, static_cast<uint32_t>(-1), 31}), &table,
       "Boxes: version=0x00010002 enabled=1 speed=9 (outside 0..4) shape=-1 (outside 0..1) "
       "count=31 (outside -3..30)"},
      {record({0x00010001, 1, 4, 2, 7}), &table,
       "Boxes: version=0x00010001 (not 0x00010002: the module replaces it) enabled=1 speed=4 "
       "shape=2 (outside 0..1) count=7"},
      {record({0x00010002, 1, 2, 32}), &table,
       "Boxes: 16 bytes, not 20 (the module replaces it): 02000100010000000200000020000000"},
      {{}, &table, "Boxes: 0 bytes, not 20 (the module replaces it): "},
      {{0xde, 0xad, 0x01}, nullptr, "Boxes: 3 bytes dead01"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(host::describeRecord("Boxes", c.data, c.table), c.expected);
  }
}

// A module's table is the module's to get wrong; the host shows what it can.
TEST(ProfileRecords, ATableThatDoesNotFitItsRecordNeverReadsPastTheData) {
  const char* const oneName[] = {"Only"};
  const DvSettingsField odd[] = {
      {"near", 0, 0, 9, 0, 0, DV_FIELD_LIST, oneName, 1},
      {"far", 400, 0, 9, 0, 0, DV_FIELD_NUMBER, nullptr, 0},
  };
  // The size of 8 matches the two words, so only a check on each field can stop the read at offset
  // 400, and that field is left out. The 5 lies within 0..9 but has no name in a list of one, so
  // the number stands alone.
  const DvSettingsTable oddTable{8, odd, std::size(odd)};
  EXPECT_EQ(host::describeRecord("Odd", record({5, 0}), &oddTable), "Odd: near=5");
}

}  // namespace
