// The command line: its numbers decimal whatever their leading zeros, never octal or
// hex; the options every command shares.
#include <gtest/gtest.h>

#include <functional>

#include "command_line.h"
#include "exit_codes.h"

namespace {

// Calls the parser directly, without starting the program, and checks the options or the exit code
// it returns. parse() builds an argv from strings, with the program name in front. The pointers
// are taken after that insertion, because inserting moves the strings and would leave earlier
// pointers stale.
host::ParseResult parse(std::vector<std::string> args) {
  args.insert(args.begin(), "dormivue");
  std::vector<char*> pointers;
  for (std::string& arg : args) pointers.push_back(arg.data());
  return host::parseCommandLine(static_cast<int>(pointers.size()), pointers.data());
}

TEST(CommandLine, EveryNumberIsDecimalWhateverItsLeadingZeros) {
  struct Case {
    std::vector<std::string> args;
    std::function<long(const host::Options&)> value;
    long expected;
  };
  // Read as octal, "010" would give 8, and "08" would not be a valid number at all. The size row
  // folds both sides into one value: 80 * 1000 + 90 = 80090.
  const Case cases[] = {
      {{"run", "--nice", "010"}, [](const host::Options& o) { return o.run.nice; }, 10},
      {{"run", "--nice", "08"}, [](const host::Options& o) { return o.run.nice; }, 8},
      {{"run", "--seconds", "010"}, [](const host::Options& o) { return *o.run.seconds; }, 10},
      {{"record", "m", "--threads", "010"}, [](const host::Options& o) { return o.threads; }, 10},
      {{"record", "m", "--fps", "09"}, [](const host::Options& o) { return o.fps; }, 9},
      {{"record", "m", "--size", "080x090"},
       [](const host::Options& o) { return o.size.width * 1000 + o.size.height; },
       80090},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1] + " " + c.args.back());
    const host::ParseResult result = parse(c.args);
    // Must stop the test here, since the next line dereferences the options.
    ASSERT_TRUE(result.options);
    EXPECT_EQ(c.value(*result.options), c.expected);
  }
}

TEST(CommandLine, NumbersInOtherBasesAreUsageErrors) {
  // Besides hexadecimal, the rows cover signs: "-1" and "+4" are refused although their digits are
  // decimal.
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"run", "--nice", "0x5"},
           {"run", "--nice", "-1"},
           {"record", "m", "--threads", "0x4"},
           {"record", "m", "--threads", "+4"},
       }) {
    SCOPED_TRACE(args[1] + " " + args.back());
    const host::ParseResult result = parse(args);
    EXPECT_FALSE(result.options);
    EXPECT_EQ(result.exitCode, host::exitUsage);
  }
}

// A script may pass it to each command.
TEST(CommandLine, EveryCommandTakesTheProfileApplication) {
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"list"},
           {"enable", "m"},
           {"disable", "m"},
           {"profile"},
           {"record", "m"},
           {"run"},
           {"configure", "m"},
           {"leds"},
           {"leds", "--restore"},
           {"xscreensaver-options", "m"},
       }) {
    SCOPED_TRACE(args.front());
    std::vector<std::string> line = args;
    // The option goes after the command and its own arguments, so leds is tried both with and
    // without --restore before it.
    line.insert(line.end(), {"--profile-app", "Other"});
    const host::ParseResult result = parse(line);
    ASSERT_TRUE(result.options);
    EXPECT_EQ(result.options->profileApp, "Other");
  }
}

}  // namespace
