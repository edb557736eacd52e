// WinLoadString from a module's string table.
#include <cstring>

#include "loader_fixture.h"

namespace {

using LoadString = LoaderTest;

// maxChars includes the terminating zero, the returned length does not: with 8, "Testmod" fits and
// gives 7; with 7 it is cut to "Testmo" and gives 6.
TEST_F(LoadString, CopiesWhatFitsWithItsTerminatingZero) {
  const HMODULE module = load("dvtestmod");
  struct Case {
    ULONG id;
    LONG maxChars;
    LONG expectedLength;
    const char* expected;
  };
  // Id 3 is an empty string and id 99 does not exist, yet both give 0 and "", so a caller cannot
  // tell them apart.
  const Case cases[] = {
      {1, 32, 7, "Testmod"},
      {1, 8, 7, "Testmod"},
      {1, 7, 6, "Testmo"},
      {1, 1, 0, ""},
      {2, 32, 21, "A longer line of text"},
      {3, 32, 0, ""},
      {99, 32, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "id " << c.id << " maxChars " << c.maxChars);
    char buffer[40];
    // The largest maxChars is 32, so the byte checked behind it is still inside the 40.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(WinLoadString(0, module, c.id, c.maxChars, buffer), c.expectedLength);
    EXPECT_STREQ(buffer, c.expected);
    EXPECT_EQ(buffer[c.maxChars], 'x') << "wrote past maxChars";
  }
  DosFreeModule(module);
}

TEST_F(LoadString, ReturnsZeroWithoutAModuleOrAfterAnInjectedFault) {
  const HMODULE module = load("dvtestmod");
  char buffer[32] = "untouched";
  // With no room even for the terminating zero, the buffer stays as it was.
  EXPECT_EQ(WinLoadString(0, module, 1, 0, buffer), 0);
  EXPECT_STREQ(buffer, "untouched");
  EXPECT_EQ(WinLoadString(0, module, 1, 32, nullptr), 0);
  EXPECT_EQ(WinLoadString(0, 0, 1, 32, buffer), 0);
  EXPECT_EQ(WinLoadString(0, 4242, 1, 32, buffer), 0);

  // Lets one call pass and fails the one after it, hence 7, 0, 7 below.
  dv::injectFault(dv::Fault::stringLoad, 1, 1);
  EXPECT_EQ(WinLoadString(0, module, 1, 32, buffer), 7) << "skipped by the fault";
  EXPECT_EQ(WinLoadString(0, module, 1, 32, buffer), 0);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(WinLoadString(0, module, 1, 32, buffer), 7) << "the fault was used up";
  DosFreeModule(module);
  EXPECT_EQ(WinLoadString(0, module, 1, 32, buffer), 0) << "a freed module";
}

}  // namespace
