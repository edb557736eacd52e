// The host protocol and the settings record, through the real module libraries.
#include <cstring>

#include "module_cases.h"
#include "module_fixture.h"

namespace {

// Runs each test once for each module case, with the library loaded but not yet called. The first
// call is what reads or writes the record, so a test that needs a certain record in place stores
// it before that call, mostly after an unload and before a fresh load.
class SaverProtocol : public ModuleTest, public ::testing::WithParamInterface<ModuleCase> {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    load(GetParam().name);
  }
  std::vector<uint8_t> defaults() const { return words(GetParam().defaults); }
  std::vector<uint8_t> storedRecord(const char* app = defaultApp) const {
    return stored(GetParam().title, app);
  }
  // Each word takes four bytes: six words make 24, four make 16.
  size_t recordSize() const { return GetParam().defaults.size() * 4; }
};

TEST_P(SaverProtocol, TheFirstCallOfAnyCodeWritesTheDefaults) {
  unload();
  // Each code gets its own application name and a fresh load, so that it really is the first call
  // and finds no record.
  for (const ULONG code : {0u, SAVER_QUERY_NAME, SAVER_QUERY_ENABLED, 7u, SAVER_STOP}) {
    const std::string app = "First" + std::to_string(code);
    load(GetParam().name);
    char buffer[32] = {};
    call(code, buffer, app.c_str());
    EXPECT_EQ(storedRecord(app.c_str()), defaults()) << "code " << code;
    unload();
  }
}

TEST_P(SaverProtocol, UnknownCodesSoundTheErrorAlarmAndChangeNothing) {
  // This call also gets the first write of the defaults over with before the journal opens. The
  // value 9 differs from the default 1, so a reset would show.
  LONG enabled = 9;
  call(SAVER_SET_ENABLED, &enabled);
  const auto before = storedRecord();
  for (const ULONG code : {0u, 7u}) {
    openJournal();
    EXPECT_EQ(call(code), TRUE) << "code " << code;
    const auto journal = closeAndReadJournal();
    const auto alarms = only(journal, [](const JournalEntry& e) { return e.op() == "WinAlarm"; });
    ASSERT_EQ(alarms.size(), 1u) << "code " << code;
    EXPECT_EQ(alarms[0].text("style"), "WA_ERROR");
    EXPECT_TRUE(only(journal, [](const JournalEntry& e) {
                  return e.op() == "PrfWriteProfileData";
                }).empty());
  }
  EXPECT_EQ(storedRecord(), before);
  LONG word = 0;
  call(SAVER_QUERY_ENABLED, &word);
  EXPECT_EQ(word, 9);
}

TEST_P(SaverProtocol, QueryNameReturnsTheCallersBufferWithTheTitle) {
  char buffer[40];
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(call(SAVER_QUERY_NAME, buffer), reinterpret_cast<SAVERRESULT>(buffer));
  const size_t length = std::strlen(GetParam().title);
  EXPECT_STREQ(buffer, GetParam().title);
  // The filler shows that nothing is written past the terminator: "Caromel" takes bytes 0 to 7,
  // and the check starts at 8.
  for (size_t i = length + 1; i < sizeof buffer; ++i) EXPECT_EQ(buffer[i], 'x') << i;
}

TEST_P(SaverProtocol, EnabledIsReportedAndStoredUnchanged) {
  LONG word = -1;
  EXPECT_EQ(call(SAVER_QUERY_ENABLED, &word), 4u);
  EXPECT_EQ(word, 1);

  LONG five = 5;
  EXPECT_EQ(call(SAVER_SET_ENABLED, &five), TRUE);
  EXPECT_EQ(call(SAVER_QUERY_ENABLED, &word), 4u);
  EXPECT_EQ(word, 5);
  // Word 1 of the record is the enabled word; 5 must arrive there as it is, not turned into TRUE.
  auto expected = GetParam().defaults;
  expected[1] = 5;
  EXPECT_EQ(storedRecord(), words(expected));
}

TEST_P(SaverProtocol, AFailedWriteKeepsTheNewValueInMemory) {
  // The first call writes the defaults; it must come before the fault, which is meant for the
  // write of the new value.
  call(SAVER_QUERY_NAME, nullptr);
  dv::injectFault(dv::Fault::profileWrite);
  LONG zero = 0;
  EXPECT_EQ(call(SAVER_SET_ENABLED, &zero), FALSE);
  LONG word = -1;
  call(SAVER_QUERY_ENABLED, &word);
  EXPECT_EQ(word, 0);
  EXPECT_EQ(storedRecord(), defaults());
}

TEST_P(SaverProtocol, UnfitStoredRecordsAreReplacedByTheDefaults) {
  // Every unfit record has 0 as its enabled word, so reading 1 proves that the defaults replaced
  // it. This one has the right size but another version word; the longer one has the right version
  // but four bytes too many.
  auto oldVersion = GetParam().defaults;
  oldVersion[0] = 0x00010001;
  oldVersion[1] = 0;
  auto longer = GetParam().defaults;
  longer.push_back(0);
  longer[1] = 0;
  std::vector<std::vector<uint8_t>> damaged = {
      words({0x00010002, 0, 3}),  // 12 bytes
      words(oldVersion),
      words(longer),
  };
  // Sixteen bytes are unfit only where the record has 24; for a module with four words this would
  // be a valid record.
  if (recordSize() == 24) damaged.push_back(words({0x00010002, 0, 3, 5}));  // the older size
  unload();
  for (size_t i = 0; i < damaged.size(); ++i) {
    const std::string app = "Damaged" + std::to_string(i);
    store(GetParam().title, damaged[i], app.c_str());
    load(GetParam().name);
    LONG word = -1;
    call(SAVER_QUERY_ENABLED, &word, app.c_str());
    EXPECT_EQ(word, 1) << "record " << i;
    EXPECT_EQ(storedRecord(app.c_str()), defaults()) << "record " << i;
    unload();
  }
}

TEST_P(SaverProtocol, AFitStoredRecordIsTakenWhole) {
  unload();
  auto record = GetParam().defaults;
  // The low 16 bits of 65536 are zero, so a load that cut the word short would read 0.
  record[1] = 65536;
  record[2] = 77;  // out of range: the load does not check
  store(GetParam().title, words(record));
  load(GetParam().name);
  openJournal();
  LONG word = 0;
  call(SAVER_QUERY_ENABLED, &word);
  EXPECT_EQ(word, 65536);
  const auto journal = closeAndReadJournal();
  // A record that is accepted must not be written back either.
  EXPECT_TRUE(
      only(journal, [](const JournalEntry& e) { return e.op() == "PrfWriteProfileData"; }).empty());
  EXPECT_EQ(storedRecord(), words(record));
}

TEST_P(SaverProtocol, ALaterCallUnderAnotherNameReadsNothingAndWritesThere) {
  LONG seven = 7;
  call(SAVER_SET_ENABLED, &seven);
  auto other = GetParam().defaults;
  other[1] = 3;
  store(GetParam().title, words(other), "Other");

  // The module holds one record in memory, read under the name of its first call. The answer is
  // therefore 7 from memory, not the 3 stored under "Other".
  LONG word = 0;
  call(SAVER_QUERY_ENABLED, &word, "Other");
  EXPECT_EQ(word, 7);
  EXPECT_EQ(storedRecord("Other"), words(other));

  LONG eight = 8;
  // A write goes to the name given with the call, so the record under the default name keeps its
  // 7.
  EXPECT_EQ(call(SAVER_SET_ENABLED, &eight, "Other"), TRUE);
  auto expected = GetParam().defaults;
  expected[1] = 8;
  EXPECT_EQ(storedRecord("Other"), words(expected));
  expected[1] = 7;
  EXPECT_EQ(storedRecord(), words(expected));
}

TEST_P(SaverProtocol, ARecordChangedFromOutsideCountsOnlyAfterAFreshLoad) {
  // This call brings the record into memory; the store below then changes only the profile, until
  // the unload discards the copy in memory.
  call(SAVER_QUERY_NAME, nullptr);
  auto changed = GetParam().defaults;
  changed[1] = 0;
  store(GetParam().title, words(changed));
  LONG word = -1;
  call(SAVER_QUERY_ENABLED, &word);
  EXPECT_EQ(word, 1);
  unload();
  load(GetParam().name);
  call(SAVER_QUERY_ENABLED, &word);
  EXPECT_EQ(word, 0);
}

TEST_P(SaverProtocol, WithoutATitleNothingIsReadWrittenOrStarted) {
  unload();
  // This record is unfit, so a normal first call would replace it with the defaults. That it
  // survives shows that no call got that far.
  store(GetParam().title, words({0x00010001}));
  load(GetParam().name);
  openJournal();
  dv::injectFault(dv::Fault::stringLoad, 5);
  char buffer[32];
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(call(SAVER_QUERY_NAME, buffer), reinterpret_cast<SAVERRESULT>(buffer));
  EXPECT_STREQ(buffer, "");
  LONG word = -1;
  EXPECT_EQ(call(SAVER_QUERY_ENABLED, &word), 4u);
  // The answer is 0 and not the default 1, because without a title even the defaults are not set.
  EXPECT_EQ(word, 0);
  LONG one = 1;
  EXPECT_EQ(call(SAVER_SET_ENABLED, &one), FALSE);
  ULONG pacing = 0;
  EXPECT_EQ(call(SAVER_START, &pacing), 0u);
  EXPECT_EQ(call(SAVER_CONFIGURE), DID_ERROR);
  const auto journal = closeAndReadJournal();
  EXPECT_TRUE(only(journal, [](const JournalEntry& e) {
                return e.op() == "PrfWriteProfileData" || e.op() == "DosCreateThread" ||
                       e.op() == "WinCreateWindow";
              }).empty());
  EXPECT_EQ(storedRecord(), words({0x00010001}));

  // Once the title can be loaded, the next call does the delayed first load and replaces the unfit
  // record: a failed attempt is not remembered.
  dv::clearFaults();
  EXPECT_EQ(title(), GetParam().title);
  EXPECT_EQ(storedRecord(), defaults());
}

TEST_P(SaverProtocol, ConfigureReportsADialogThatCannotBeShown) {
  EXPECT_EQ(call(SAVER_CONFIGURE), DID_ERROR);
}

TEST_P(SaverProtocol, BothExportsAreFoundByOrdinalAndByName) {
  PFN byOrdinal = nullptr;
  PFN byName = nullptr;
  ASSERT_EQ(DosQueryProcAddr(module_, MODULESOURCE_VERSION_ORDINAL, nullptr, &byOrdinal), NO_ERROR);
  // Ordinal 0 asks for a lookup by name.
  ASSERT_EQ(DosQueryProcAddr(module_, 0, "MODULESOURCE_VERSION", &byName), NO_ERROR);
  EXPECT_EQ(byOrdinal, byName);
  // This export is data, not a function, so its address is read as a word; it equals word 0 of the
  // default records.
  EXPECT_EQ(*reinterpret_cast<const ULONG*>(byOrdinal), 0x00010002u);
  ASSERT_EQ(DosQueryProcAddr(module_, 0, "SAVER_PROC", &byName), NO_ERROR);
  EXPECT_EQ(asSaverProc(byName), saverProc_);
}

// The module's name becomes the end of each test's name, where googletest takes only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Modules, SaverProtocol, ::testing::ValuesIn(moduleCases()),
                         [](const auto& info) { return std::string(info.param.name); });

class TwoModules : public ModuleTest {};

TEST_F(TwoModules, KeepSeparateRecordsUnderOneApplication) {
  // Both libraries are loaded side by side and called directly, each through its own entry
  // address.
  HMODULE modules[2] = {};
  PFNSAVERPROC procs[2] = {};
  for (int i = 0; i < 2; ++i) {
    char failName[32];
    ASSERT_EQ(DosLoadModule(failName, sizeof failName, moduleCases()[i].name, &modules[i]),
              NO_ERROR);
    PFN address = nullptr;
    ASSERT_EQ(DosQueryProcAddr(modules[i], SAVER_PROC_ORDINAL, nullptr, &address), NO_ERROR);
    procs[i] = asSaverProc(address);
  }
  LONG zero = 0;
  procs[0](SAVER_SET_ENABLED, anchorBlock_, HWND_DESKTOP, defaultApp, &zero);
  LONG word = -1;
  // Both calls use the same application name, so only the title keeps the records apart: the 0
  // written by the first module must not show in the second.
  procs[1](SAVER_QUERY_ENABLED, anchorBlock_, HWND_DESKTOP, defaultApp, &word);
  EXPECT_EQ(word, 1);
  auto first = moduleCases()[0].defaults;
  first[1] = 0;
  EXPECT_EQ(stored(moduleCases()[0].title), words(first));
  EXPECT_EQ(stored(moduleCases()[1].title), words(moduleCases()[1].defaults));
  for (const HMODULE m : modules) DosFreeModule(m);
}

}  // namespace
