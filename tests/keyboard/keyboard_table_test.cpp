/*
 * Checks WinSetKeyboardStateTable, which reads or sets a table of 256 key bytes, together with the
 * keyboard lights behind it. Bit 0 of the three lock keys' bytes goes to the lights on a set and
 * comes from them on a read; the other bits stay in the table. The lights belong to a backend,
 * either the simulated one or a scripted one that fails on demand. Table, backend, faults and
 * timeline outlive a single test, so the fixture puts them back before each.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <fstream>
#include <thread>

#include "dormivue/host/journal.h"
#include "dormivue/host/lights.h"
#include "dormivue/inspect.h"
#include "dormivue/keyboard.h"
#include "dormivue/window.h"
#include "temporary_folder.h"

namespace {

using ::testing::HasSubstr;
using Table = std::array<BYTE, 256>;

// Expected states name just the lights that are on; the fields left out take their defaults.
bool sameLights(const dv::LightState& a, const dv::LightState& b) {
  return a.caps == b.caps && a.scroll == b.scroll && a.num == b.num;
}

// Lights that answer as the test says, and remember what they were told.
class ScriptedBackend : public dv::KeyboardBackend {
 public:
  // The test owns the script and the backend refers to it, so the test can still switch failures
  // on after it has given the backend away. The script must outlive the backend.
  struct Script {
    std::atomic<bool> readWorks{true};
    std::atomic<bool> writeWorks{true};
    dv::LightState lights;
  };
  explicit ScriptedBackend(Script& script) : script_(script) {}
  const char* name() const override { return "scripted"; }
  bool readLights(dv::LightState& out) override {
    // A failed read leaves out untouched.
    if (!script_.readWorks) return false;
    out = script_.lights;
    return true;
  }
  bool writeLights(const dv::LightState& lights) override {
    // A refused write leaves the scripted lights as they were.
    if (!script_.writeWorks) return false;
    script_.lights = lights;
    return true;
  }

 private:
  Script& script_;
};

class KeyboardTest : public ::testing::Test {
 protected:
  // The order matters. Faults go first, so that none left over hits the set below; the backend
  // goes next, so that the zeros reach the simulated lights. That set is itself recorded, and
  // setSimulatedLights comes last because it empties the timeline.
  void SetUp() override {
    dv::clearFaults();
    dv::setKeyboardBackend(nullptr);
    Table zero{};
    ASSERT_EQ(WinSetKeyboardStateTable(HWND_DESKTOP, zero.data(), TRUE), TRUE);
    dv::setSimulatedLights({});
  }
  void TearDown() override {
    dv::clearFaults();
    dv::setKeyboardBackend(nullptr);
  }

  static Table read() {
    Table table{};
    // EXPECT and not ASSERT, which cannot be used in a function that returns a value.
    EXPECT_EQ(WinSetKeyboardStateTable(HWND_DESKTOP, table.data(), FALSE), TRUE);
    return table;
  }
  // Takes a copy, as the call wants a pointer it may write through; const and temporary tables can
  // be passed too.
  static BOOL set(Table table) {
    return WinSetKeyboardStateTable(HWND_DESKTOP, table.data(), TRUE);
  }
};

TEST_F(KeyboardTest, ReadTakesTheLockBitsFromTheLights) {
  dv::setSimulatedLights({.caps = false, .scroll = true, .num = true});
  const Table table = read();
  EXPECT_EQ(table[VK_CAPSLOCK], 0);
  EXPECT_EQ(table[VK_SCRLLOCK], 1);
  EXPECT_EQ(table[VK_NUMLOCK], 1);
  // SetUp zeroed the table, so all but the two lit lock keys are 0: 256 - 2 = 254.
  EXPECT_EQ(std::count(table.begin(), table.end(), 0), 254);
}

TEST_F(KeyboardTest, SetTableComesBackWhole) {
  Table table;
  // 7 is odd, so the 256 bytes all differ and a shifted or swapped one would show: byte 0 is 3,
  // byte 36 is 255, byte 37 wraps from 262 to 6.
  for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<BYTE>(i * 7 + 3);
  ASSERT_EQ(set(table), TRUE);
  EXPECT_EQ(read(), table);
  EXPECT_TRUE(sameLights(dv::currentLights(), {.caps = (table[VK_CAPSLOCK] & 1) != 0,
                                               .scroll = (table[VK_SCRLLOCK] & 1) != 0,
                                               .num = (table[VK_NUMLOCK] & 1) != 0}));
}

TEST_F(KeyboardTest, LightsFollowBitZeroAndTheOtherBitsStay) {
  Table table{};
  table[VK_CAPSLOCK] = 0x80;  // down, not toggled
  table[VK_SCRLLOCK] = 0x02;
  table[VK_NUMLOCK] = 0x81;
  ASSERT_EQ(set(table), TRUE);
  // Bit 0 alone decides: 0x80 and 0x02 have it clear, 0x81 has it set.
  EXPECT_TRUE(sameLights(dv::currentLights(), {.caps = false, .scroll = false, .num = true}));
  const Table back = read();
  EXPECT_EQ(back[VK_CAPSLOCK], 0x80);
  EXPECT_EQ(back[VK_SCRLLOCK], 0x02);
  EXPECT_EQ(back[VK_NUMLOCK], 0x81);

  // A light changed behind the table's back shows in the next read, other bits kept.
  dv::setSimulatedLights({.caps = true, .scroll = true, .num = false});
  const Table changed = read();
  // The new light replaces bit 0 and nothing else: 0x80 becomes 0x81, 0x02 becomes 0x03 and 0x81
  // becomes 0x80.
  EXPECT_EQ(changed[VK_CAPSLOCK], 0x81);
  EXPECT_EQ(changed[VK_SCRLLOCK], 0x03);
  EXPECT_EQ(changed[VK_NUMLOCK], 0x80);
}

TEST_F(KeyboardTest, TimelineHoldsEverySetInOrder) {
  Table table{};
  table[VK_CAPSLOCK] = 1;
  set(table);
  set(table);  // no change, still a set
  table[VK_CAPSLOCK] = 0;
  table[VK_NUMLOCK] = 1;
  set(table);
  read();
  const auto timeline = dv::keyboardTimeline();
  // Three sets, the unchanged one included; the read adds no entry.
  ASSERT_EQ(timeline.size(), 3u);
  EXPECT_TRUE(sameLights(timeline[0].lights, {.caps = true}));
  EXPECT_TRUE(sameLights(timeline[1].lights, {.caps = true}));
  EXPECT_TRUE(sameLights(timeline[2].lights, {.num = true}));
  // Two sets may fall within the same microsecond, so equal times are allowed.
  EXPECT_LE(timeline[0].micros, timeline[1].micros);
  EXPECT_LE(timeline[1].micros, timeline[2].micros);

  dv::setSimulatedLights({.scroll = true});
  EXPECT_TRUE(dv::keyboardTimeline().empty());
}

TEST_F(KeyboardTest, FailingBackendLeavesTheCallersTableAlone) {
  ScriptedBackend::Script script;
  script.lights = {.caps = true};
  dv::setKeyboardBackend(std::make_unique<ScriptedBackend>(script));
  EXPECT_EQ(dv::keyboardBackendName(), "scripted");
  // SetUp left this byte 0, so the 1 must come from the scripted light.
  EXPECT_EQ(read()[VK_CAPSLOCK], 1);

  script.readWorks = false;
  Table table;
  // A pattern unlike any the test has set, so a partly filled table would show.
  table.fill(0xA5);
  EXPECT_EQ(WinSetKeyboardStateTable(HWND_DESKTOP, table.data(), FALSE), FALSE);
  EXPECT_TRUE(std::all_of(table.begin(), table.end(), [](BYTE b) { return b == 0xA5; }));

  script.writeWorks = false;
  const size_t before = dv::keyboardTimeline().size();
  EXPECT_EQ(set(Table{}), FALSE);
  EXPECT_EQ(dv::keyboardTimeline().size(), before) << "the lights did not change";
  // readWorks is still false, so this caps light is expected from what was read earlier, not from
  // a new call to the backend.
  EXPECT_TRUE(sameLights(dv::currentLights(), {.caps = true}));

  // Drops the scripted backend while the script it refers to still exists; TearDown would come
  // after the script is gone.
  dv::setKeyboardBackend(nullptr);
  EXPECT_EQ(dv::keyboardBackendName(), "simulated");
}

TEST_F(KeyboardTest, InjectedReadFaultFailsOneRead) {
  dv::injectFault(dv::Fault::keyboardRead);
  Table table;
  table.fill(0x5A);
  EXPECT_EQ(WinSetKeyboardStateTable(HWND_DESKTOP, table.data(), FALSE), FALSE);
  EXPECT_TRUE(std::all_of(table.begin(), table.end(), [](BYTE b) { return b == 0x5A; }));
  // The fault is used up by the first read, so the same call now works.
  EXPECT_EQ(WinSetKeyboardStateTable(HWND_DESKTOP, table.data(), FALSE), TRUE);
}

TEST_F(KeyboardTest, OnlyTheDesktopAndARealTableAreServed) {
  Table lit{};
  lit[VK_NUMLOCK] = 1;
  for (HWND hwnd : {HWND(0), HWND(2), HWND(0xFFFF)}) {
    for (BOOL setting : {FALSE, TRUE}) {
      Table table = lit;
      EXPECT_EQ(WinSetKeyboardStateTable(hwnd, table.data(), setting), FALSE);
      // A refused read must not write to the caller's table. A refused set that took effect anyway
      // would light num, which the last check of this test would catch.
      EXPECT_EQ(table, lit);
    }
  }
  EXPECT_EQ(WinSetKeyboardStateTable(HWND_DESKTOP, nullptr, FALSE), FALSE);
  EXPECT_EQ(WinSetKeyboardStateTable(HWND_DESKTOP, nullptr, TRUE), FALSE);
  EXPECT_TRUE(dv::keyboardTimeline().empty());
  EXPECT_TRUE(sameLights(dv::currentLights(), {}));
}

TEST_F(KeyboardTest, CallsAreJournalled) {
  const dvtest::TemporaryFolder folder;
  const std::string journal = folder.file("keyboard.jsonl");
  std::string error;
  ASSERT_TRUE(dv::openJournal(journal, dv::JournalHeader{"ledwink", "", false}, error)) << error;
  dv::setSimulatedLights({.scroll = true});
  Table table{};
  WinSetKeyboardStateTable(HWND_DESKTOP, table.data(), FALSE);
  table[VK_SCRLLOCK] = 0;
  table[VK_CAPSLOCK] = 0x81;
  WinSetKeyboardStateTable(HWND_DESKTOP, table.data(), TRUE);
  // A refused call is journalled too, with the lights it asked for and result 0.
  WinSetKeyboardStateTable(2, table.data(), TRUE);
  dv::closeJournal();

  std::ifstream in(journal);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // The header takes the first line, then one line for each of the three calls.
  ASSERT_EQ(lines.size(), 4u);
  const std::string op = "\"op\":\"WinSetKeyboardStateTable\",";
  EXPECT_THAT(lines[1],
              HasSubstr(op + "\"set\":false,\"caps\":0,\"scroll\":1,\"num\":0,\"result\":1}"));
  // The caps byte was 0x81, but the journal shows bit 0 alone, so 1.
  EXPECT_THAT(lines[2],
              HasSubstr(op + "\"set\":true,\"caps\":1,\"scroll\":0,\"num\":0,\"result\":1}"));
  EXPECT_THAT(lines[3],
              HasSubstr(op + "\"set\":true,\"caps\":1,\"scroll\":0,\"num\":0,\"result\":0}"));
}

// Every read sees one whole set: the table and its lights never mix two writers.
TEST_F(KeyboardTest, ConcurrentSetsAndReadsNeverTear) {
  std::atomic<int> torn{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t, &torn] {
      Table mine;
      // The threads fill their tables with 0x00, 0x11, 0x20 and 0x31, so neighbours differ in bit
      // 0 too. Table 0x20 read with another writer's lights would give 0x21 at a lock key, and the
      // 256 bytes would no longer be equal.
      mine.fill(static_cast<BYTE>(0x10 * t + (t & 1)));
      for (int i = 0; i < 500; ++i) {
        WinSetKeyboardStateTable(HWND_DESKTOP, mine.data(), TRUE);
        Table seen{};
        WinSetKeyboardStateTable(HWND_DESKTOP, seen.data(), FALSE);
        if (std::count(seen.begin(), seen.end(), seen[0]) != 256) ++torn;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(torn, 0);
  // 4 threads with 500 sets each; SetUp left the timeline empty, and reads add nothing.
  EXPECT_EQ(dv::keyboardTimeline().size(), 2000u);
}

}  // namespace
