// --size: what the host takes, and what it refuses before any module sees it.
#include <gtest/gtest.h>

#include "command_line.h"

namespace {

TEST(ScreenSize, TakesSizesAModuleCanServeAndExplainsTheOthers) {
  struct Case {
    const char* text;
    bool taken;
    const char* explanation;
  };
  // 16384x4096 is exactly 67108864 pels and is taken, so the limit is inclusive. 16384x16384
  // passes the side check but has four times as many. A negative side gets the range message, so
  // its sign is parsed, while a number too long for 32 bits is refused as malformed.
  const Case cases[] = {
      {"1024x768", true, ""},
      {"16X16", true, ""},
      {"16384x4096", true, ""},
      {"15x100", false, "each side must be 16 to 16384"},
      {"100x16385", false, "each side must be 16 to 16384"},
      {"16384x16384", false, "at most 67108864 pels"},
      {"-20x100", false, "each side must be 16 to 16384"},
      {"1024", false, "WIDTHxHEIGHT"},
      {"x768", false, "WIDTHxHEIGHT"},
      {"1024x768x2", false, "WIDTHxHEIGHT"},
      {"99999999999x10", false, "WIDTHxHEIGHT"},
      {"", false, "WIDTHxHEIGHT"},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto size = host::parseScreenSize(c.text, error);
    EXPECT_EQ(size.has_value(), c.taken) << c.text;
    EXPECT_NE(error.find(c.explanation), std::string::npos) << c.text << ": " << error;
  }
}

}  // namespace
