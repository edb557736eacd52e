// Each module's settings table, as the host finds it through the loader: it describes
// the record the frame writes, field by field.
#include <cstring>
#include <string>

#include "module_fixture.h"

namespace {

// Pairs each module with the title, field names and default words expected of it, the words in
// record order. The parameterised test loads the module and queries its name, after which the
// default record must be in the profile under that title. The stored bytes are then the reference
// against which the module's settings table is checked, field by field.
struct TableCase {
  const char* name;
  const char* title;
  std::vector<std::string> fieldNames;
  std::vector<uint32_t> defaults;
};

class SettingsTable : public ModuleTest, public ::testing::WithParamInterface<TableCase> {};

TEST_P(SettingsTable, NamesEveryWordOfTheRecordTheFirstLoadWrites) {
  load(GetParam().name);
  const DvSettingsTable* table = dv::findModuleSettings(module_);
  ASSERT_NE(table, nullptr);
  char buffer[32] = {};
  call(SAVER_QUERY_NAME, buffer);
  const std::vector<uint8_t> written = stored(GetParam().title);
  // A mismatch must end the test here, because the loop below reads these bytes at offsets taken
  // from the table.
  ASSERT_EQ(written, words(GetParam().defaults));

  ASSERT_EQ(table->recordSize, written.size());
  std::vector<std::string> names;
  for (ULONG i = 0; i < table->fieldCount; ++i) {
    const DvSettingsField& field = table->fields[i];
    names.push_back(field.name);
    uint32_t word = 0;
    // Copies the four bytes at the field's own offset, so a wrong offset shows up as a wrong
    // default: for tessmap, the word at points must be 60.
    std::memcpy(&word, written.data() + field.offset, 4);
    EXPECT_EQ(word, static_cast<uint32_t>(field.defaultValue)) << field.name;
  }
  // The loop visits only fields the table has; comparing the whole list also catches one that is
  // missing, extra or out of order.
  EXPECT_EQ(names, GetParam().fieldNames);
}

INSTANTIATE_TEST_SUITE_P(Modules, SettingsTable,
                         ::testing::Values(TableCase{"tessmap",
                                                     "Tessmap",
                                                     {"version", "enabled", "speed", "points"},
                                                     {0x00010002, 1, 4, 60}},
                                           TableCase{"bounce",
                                                     "Caromel",
                                                     {"version", "enabled", "speed", "lineCount",
                                                      "colourRun", "blankFirst"},
                                                     {0x00010002, 1, 2, 32, 10, 0}},
                                           TableCase{"space",
                                                     "Astrevo",
                                                     {"version", "enabled", "speed", "starCount"},
                                                     {0x00010002, 1, 4, 32}},
                                           TableCase{"ledwink",
                                                     "Ledwink",
                                                     {"version", "enabled", "speed", "pattern"},
                                                     {0x00010002, 1, 4, 3}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Runs without the fixture, so the test itself loads no module.
TEST(SettingsTableLookup, FindsNoneForAHandleThatNamesNoLoadedModule) {
  EXPECT_EQ(dv::findModuleSettings(0), nullptr);
  EXPECT_EQ(dv::findModuleSettings(9999), nullptr);
}

}  // namespace
