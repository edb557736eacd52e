/*
 * Exercises the profile calls against a real file: entries are written and queried through the Prf
 * functions, and dv::listProfile shows what was really stored. The size argument works both ways,
 * buffer capacity going in and entry length coming out, so tests that query again with a larger
 * entry must reset it. Failures are provoked by bad arguments, small buffers and injected faults,
 * and each must leave the stored data as it was. The last two tests cover concurrent writers and
 * the journal, which has to be closed before its file is read.
 */
#include <gmock/gmock.h>

#include <array>
#include <fstream>
#include <sstream>
#include <thread>

#include "dormivue/host/journal.h"
#include "dormivue/host/profile.h"
#include "profile_fixture.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// The two records differ in length, 16 and 24 bytes, so replacing one with the other shows whether
// an entry's old size or tail survives.
const std::vector<uint8_t> record16 = {2, 0, 1, 0, 1, 0, 0, 0, 4, 0, 0, 0, 60, 0, 0, 0};
const std::vector<uint8_t> record24 = {2,  0, 1, 0, 1,  0, 0, 0, 2, 0, 0, 0,
                                       32, 0, 0, 0, 10, 0, 0, 0, 0, 0, 0, 0};

TEST_F(ProfileTest, EntryRoundTripsAndReportsItsSize) {
  ASSERT_TRUE(write("Dormivue", "Tessmap", record16));
  std::array<uint8_t, 32> buffer{};
  ULONG size = buffer.size();
  ASSERT_EQ(PrfQueryProfileData(HINI_USERPROFILE, "Dormivue", "Tessmap", buffer.data(), &size),
            TRUE);
  EXPECT_EQ(size, 16u);
  EXPECT_TRUE(std::equal(record16.begin(), record16.end(), buffer.begin()));

  // A write replaces the entry whole, also with another size.
  ASSERT_TRUE(write("Dormivue", "Tessmap", record24));
  // The first query left 16 here; without the reset the 24-byte entry would count as too large for
  // the buffer and the query would fail.
  size = buffer.size();
  ASSERT_EQ(PrfQueryProfileData(HINI_USERPROFILE, "Dormivue", "Tessmap", buffer.data(), &size),
            TRUE);
  EXPECT_EQ(size, 24u);
  EXPECT_TRUE(std::equal(record24.begin(), record24.end(), buffer.begin()));
}

TEST_F(ProfileTest, EmptyEntryIsStillAnEntry) {
  // A real address with length 0 keeps this case apart from the null data pointer, which is a bad
  // argument.
  const uint8_t none = 0;
  ASSERT_EQ(PrfWriteProfileData(HINI_USERPROFILE, "Dormivue", "Empty", &none, 0), TRUE);
  ULONG size = 0;
  // Success with size 0 is what tells an empty entry from a missing one, which returns FALSE.
  EXPECT_EQ(PrfQueryProfileData(HINI_USERPROFILE, "Dormivue", "Empty", nullptr, &size), TRUE);
  EXPECT_EQ(size, 0u);
}

TEST_F(ProfileTest, MissingOrTooLargeEntryFailsAndLeavesBufferAndSize) {
  ASSERT_TRUE(write("Dormivue", "Caromel", record24));
  struct Case {
    const char* key;
    ULONG bufferSize;
  };
  // The first key was never written; the other two offer 16 and 23 bytes for a 24-byte entry, 23
  // being the boundary, one byte short.
  for (const Case& c : {Case{"Astrevo", 16}, Case{"Caromel", 16}, Case{"Caromel", 23}}) {
    SCOPED_TRACE(c.key);
    std::array<uint8_t, 32> buffer;
    // A fill that is not zero makes even a partial copy into the buffer visible.
    buffer.fill(0xAA);
    ULONG size = c.bufferSize;
    EXPECT_EQ(PrfQueryProfileData(HINI_USERPROFILE, "Dormivue", c.key, buffer.data(), &size),
              FALSE);
    // The needed 24 is not reported back: a caller cannot learn an entry's length from a failed
    // query.
    EXPECT_EQ(size, c.bufferSize);
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](uint8_t b) { return b == 0xAA; }));
  }
}

TEST_F(ProfileTest, BadArgumentsFailWithoutStoringAnything) {
  std::array<uint8_t, 16> buffer{};
  ULONG size = buffer.size();
  struct Query {
    HINI hini;
    PCSZ app;
    PCSZ key;
    PVOID buffer;
    PULONG size;
  };
  // Each row has one bad argument and is otherwise well formed, so a row that unexpectedly
  // succeeds points at the check that let it through.
  for (const Query& q : {Query{HINI_SYSTEMPROFILE, "A", "K", buffer.data(), &size},
                         Query{0, "A", "K", buffer.data(), &size},
                         Query{HINI_USERPROFILE, nullptr, "K", buffer.data(), &size},
                         Query{HINI_USERPROFILE, "", "K", buffer.data(), &size},
                         Query{HINI_USERPROFILE, "A", nullptr, buffer.data(), &size},
                         Query{HINI_USERPROFILE, "A", "", buffer.data(), &size},
                         Query{HINI_USERPROFILE, "A", "K", buffer.data(), nullptr},
                         Query{HINI_USERPROFILE, "A", "K", nullptr, &size}}) {
    EXPECT_EQ(PrfQueryProfileData(q.hini, q.app, q.key, q.buffer, q.size), FALSE);
  }
  struct Write {
    HINI hini;
    PCSZ app;
    PCSZ key;
    const void* data;
  };
  for (const Write& w : {Write{HINI_SYSTEMPROFILE, "A", "K", buffer.data()},
                         Write{HINI_USERPROFILE, nullptr, "K", buffer.data()},
                         Write{HINI_USERPROFILE, "", "K", buffer.data()},
                         Write{HINI_USERPROFILE, "A", nullptr, buffer.data()},
                         Write{HINI_USERPROFILE, "A", "", buffer.data()},
                         Write{HINI_USERPROFILE, "A", "K", nullptr}}) {
    EXPECT_EQ(PrfWriteProfileData(w.hini, w.app, w.key, w.data, 16), FALSE);
  }
  std::vector<dv::ProfileEntry> entries;
  std::string error;
  // An empty application name lists the entries of all applications, so a rejected write that was
  // stored anyway would show up here under whatever name.
  ASSERT_TRUE(dv::listProfile("", entries, error)) << error;
  EXPECT_TRUE(entries.empty());
}

TEST_F(ProfileTest, NamesAreDataNotSql) {
  // The quote and the comment dashes would end a statement pasted together from strings; the key
  // adds quotes, a backslash and the wildcards of LIKE.
  const std::string app = "x'); DROP TABLE profile; --";
  const std::string key = "\"quoted\" key % _ \\";
  ASSERT_TRUE(write(app, key, record16));
  ASSERT_TRUE(write("Dormivue", "Tessmap", record16));
  std::vector<dv::ProfileEntry> entries;
  std::string error;
  ASSERT_TRUE(dv::listProfile(app, entries, error)) << error;
  // Just the one entry: the name has to match literally, and the entry of the other application
  // must stay out.
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].key, key);
  EXPECT_EQ(entries[0].data, record16);
}

TEST_F(ProfileTest, InjectedFaultsFailTheNextCallOnly) {
  ASSERT_TRUE(write("Dormivue", "Astrevo", record16));
  std::array<uint8_t, 16> buffer{};
  ULONG size = buffer.size();

  // The fault is used up by the next read, so the same query succeeds the second time without
  // clearFaults.
  dv::injectFault(dv::Fault::profileRead);
  EXPECT_EQ(PrfQueryProfileData(HINI_USERPROFILE, "Dormivue", "Astrevo", buffer.data(), &size),
            FALSE);
  EXPECT_EQ(PrfQueryProfileData(HINI_USERPROFILE, "Dormivue", "Astrevo", buffer.data(), &size),
            TRUE);

  dv::injectFault(dv::Fault::profileWrite);
  EXPECT_FALSE(write("Dormivue", "Astrevo", record24));
  // With room for 16 bytes the query can succeed only if the old record is still there; the
  // 24-byte one would not fit.
  size = buffer.size();
  EXPECT_EQ(PrfQueryProfileData(HINI_USERPROFILE, "Dormivue", "Astrevo", buffer.data(), &size),
            TRUE);
  EXPECT_EQ(size, 16u) << "a failed write must not change the entry";
  EXPECT_TRUE(write("Dormivue", "Astrevo", record24));
}

TEST_F(ProfileTest, ListIsOrderedByApplicationAndKey) {
  // Written in neither order of name, so a list in order of insertion would give B/z first and
  // fail.
  ASSERT_TRUE(write("B", "z", {1}));
  ASSERT_TRUE(write("A", "y", {2}));
  ASSERT_TRUE(write("B", "a", {3}));
  ASSERT_TRUE(write("A", "b", {4}));
  std::vector<dv::ProfileEntry> entries;
  std::string error;
  // Captures entries by reference, so each call formats what the latest listProfile left there.
  auto names = [&entries] {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.app + "/" + e.key);
    return out;
  };
  ASSERT_TRUE(dv::listProfile("", entries, error)) << error;
  EXPECT_THAT(names(), ElementsAre("A/b", "A/y", "B/a", "B/z"));
  ASSERT_TRUE(dv::listProfile("B", entries, error)) << error;
  // Two names, although the vector held four before the call: listProfile replaces the contents
  // and does not append.
  EXPECT_THAT(names(), ElementsAre("B/a", "B/z"));
  EXPECT_EQ(entries[0].data, std::vector<uint8_t>{3});
}

TEST_F(ProfileTest, ThreadsWritingAtOnceLoseNothing) {
  constexpr int threadCount = 4;
  constexpr int keysEach = 50;
  std::vector<std::thread> threads;
  for (int t = 0; t < threadCount; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < keysEach; ++i) {
        // Keys such as t3-49 are unique across threads, so no write replaces another and 4 * 50 =
        // 200 entries must remain.
        const std::string key = "t" + std::to_string(t) + "-" + std::to_string(i);
        std::array<uint8_t, 16> buffer{};
        ULONG size = buffer.size();
        write("Dormivue", key, {static_cast<uint8_t>(t), static_cast<uint8_t>(i)});
        // The results in the threads are ignored; this query is here to mix reads with the other
        // threads' writes, and the count after the joins is the check.
        PrfQueryProfileData(HINI_USERPROFILE, "Dormivue", key.c_str(), buffer.data(), &size);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  std::vector<dv::ProfileEntry> entries;
  std::string error;
  ASSERT_TRUE(dv::listProfile("Dormivue", entries, error)) << error;
  EXPECT_EQ(entries.size(), static_cast<size_t>(threadCount * keysEach));
}

TEST_F(ProfileTest, WritesAreJournalledAndQueriesAreNot) {
  const std::string journalPath = (folder_ / "journal.jsonl").string();
  std::string error;
  ASSERT_TRUE(dv::openJournal(journalPath, dv::JournalHeader{"space", "", false}, error)) << error;
  write("Dormivue", "Astrevo", {0x02, 0x00, 0x01, 0xff});
  std::array<uint8_t, 16> buffer{};
  ULONG size = buffer.size();
  PrfQueryProfileData(HINI_USERPROFILE, "Dormivue", "Astrevo", buffer.data(), &size);
  // The wrong handle makes this write fail, yet it must be journalled with result 0. Its one data
  // byte is 0x02, which the query above copied into the buffer, hence "02" below.
  PrfWriteProfileData(HINI_SYSTEMPROFILE, "Dormivue", "Astrevo", buffer.data(), 1);
  dv::closeJournal();

  std::ifstream in(journalPath);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 3u);  // the header and two writes
  // Data is logged as two lowercase hex digits per byte: 02 00 01 ff becomes 020001ff.
  EXPECT_THAT(lines[1], HasSubstr("\"op\":\"PrfWriteProfileData\",\"app\":\"Dormivue\","
                                  "\"key\":\"Astrevo\",\"data\":\"020001ff\",\"result\":1}"));
  EXPECT_THAT(lines[2], HasSubstr("\"data\":\"02\",\"result\":0}"));
  for (const auto& line : lines) EXPECT_THAT(line, Not(HasSubstr("PrfQueryProfileData")));
}

}  // namespace
