// `configure --set` as a user runs it from a terminal, read back with `profile`, and
// the same values given to run and to the modules' programs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "program_run.h"

namespace {

using dvtest::ScratchFolder;
using ::testing::HasSubstr;

// No display of any kind, whatever the machine running the tests has.
const std::map<std::string, std::string> noDisplay{{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}};

// Runs the real programs with no display and compares their messages, exit codes and the profile
// left behind. configure() supplies the command name and the empty display variables, and
// profileLine() reads the result back through a separate profile run, so a value counts only once
// it is stored. The scratch folder carries the profile from one run to the next, which lets a test
// store, refuse and then look again. Exit code 2 marks a usage error and 1 a value the module
// itself refused.
dvtest::ProgramResult configure(const ScratchFolder& folder, std::vector<std::string> args) {
  args.insert(args.begin(), "configure");
  return dvtest::runDormivue(folder, args, noDisplay);
}

// Returns the first line that starts with the title and a colon, or an empty string if there is
// none. The tests use that empty string as proof that nothing was stored for the module.
std::string profileLine(const ScratchFolder& folder, const std::string& title) {
  for (const auto& line : dvtest::lines(dvtest::runDormivue(folder, {"profile"}).out)) {
    if (line.rfind(title + ":", 0) == 0) return line;
  }
  return "";
}

struct RoundTrip {
  const char* module;
  const char* title;
  std::vector<std::string> set;
  const char* profile;  // the line `profile` shows afterwards
};

TEST(ConfigureCommand, SetValuesReachTheProfileOfEveryModule) {
  // Fields left out of a row must show their defaults, such as speed=2 for Caromel. Words are
  // stored as numbers: off gives 0, on gives 1, and "Synchronous Blink" gives 4. The second
  // Ledwink row runs over the first one's record, so it also shows that a stored pattern is
  // replaced.
  const RoundTrip trips[] = {
      {"tessmap",
       "Tessmap",
       {"points=125", "speed=0", "enabled=off"},
       "Tessmap: version=0x00010002 enabled=0 speed=0 points=125"},
      {"bounce",
       "Caromel",
       {"lineCount=100", "colourRun=1", "blankFirst=on", "enabled=1"},
       "Caromel: version=0x00010002 enabled=1 speed=2 lineCount=100 colourRun=1 blankFirst=1"},
      {"space",
       "Astrevo",
       {"starCount=1", "speed=3"},
       "Astrevo: version=0x00010002 enabled=1 speed=3 starCount=1"},
      {"ledwink",
       "Ledwink",
       {"pattern=Synchronous Blink"},
       "Ledwink: version=0x00010002 enabled=1 speed=4 pattern=4 (Synchronous Blink)"},
      {"ledwink",
       "Ledwink",
       {"pattern=1"},
       "Ledwink: version=0x00010002 enabled=1 speed=4 pattern=1 (Real Random)"},
  };
  // One folder serves all the rows, so each module's record is added to a profile that already
  // holds others.
  ScratchFolder folder;
  for (const RoundTrip& trip : trips) {
    std::vector<std::string> args{trip.module, "--set"};
    args.insert(args.end(), trip.set.begin(), trip.set.end());
    const auto result = configure(folder, args);
    EXPECT_EQ(result.exitCode, 0) << trip.module << ": " << result.err;
    EXPECT_EQ(result.out, std::string(trip.title) + ": stored\n");
    EXPECT_EQ(profileLine(folder, trip.title), trip.profile);
  }
}

TEST(ConfigureCommand, ARefusedValuePrintsTheModulesMessageAndStoresNothing) {
  ScratchFolder folder;
  // Stores a value other than the default first, so that an untouched record can be told from one
  // reset to defaults.
  ASSERT_EQ(configure(folder, {"bounce", "--set", "colourRun=7"}).exitCode, 0);
  // blankFirst=1 is valid by itself and comes first, while 51 is one above the limit for
  // colourRun. The profile must still show blankFirst=0 and colourRun=7: one refused value holds
  // back the whole set.
  const auto result = configure(folder, {"bounce", "--set", "blankFirst=1", "colourRun=51"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_THAT(result.err,
              HasSubstr("Caromel: Sorry, but the number of lines that are displayed in the same "
                        "color must be between 1 and 50!\n"));
  EXPECT_EQ(profileLine(folder, "Caromel"),
            "Caromel: version=0x00010002 enabled=1 speed=2 lineCount=32 colourRun=7 blankFirst=0");
}

struct UsageCase {
  std::vector<std::string> args;
  const char* says;
};

TEST(ConfigureCommand, UnknownFieldsAndMalformedValuesAreUsageErrors) {
  // version is refused like an unknown name although profile shows it. "12a" and an empty value
  // fail as numbers, while speed=5 is a number but lies just past its range of 0 to 4. For the
  // pattern, the message lists the entries to choose from.
  const UsageCase cases[] = {
      {{"tessmap", "--set", "colour=3"},
       "no field \"colour\" to set (fields: enabled, speed, points)"},
      {{"tessmap", "--set", "version=3"}, "(fields: enabled, speed, points)"},
      {{"tessmap", "--set", "points"}, "--set wants FIELD=VALUE"},
      {{"tessmap", "--set", "points=12a"}, "points takes a whole number"},
      {{"tessmap", "--set", "points="}, "points takes a whole number"},
      {{"tessmap", "--set", "speed=5"}, "speed takes 0 to 4"},
      {{"space", "--set", "enabled=yes please"}, "enabled takes 0 or 1"},
      {{"ledwink", "--set", "pattern=5"}, "4 \"Synchronous Blink\""},
  };
  ScratchFolder folder;
  for (const UsageCase& c : cases) {
    const auto result = configure(folder, c.args);
    EXPECT_EQ(result.exitCode, 2) << c.args.back();
    EXPECT_THAT(result.err, HasSubstr(c.says)) << c.args.back();
  }
  // Refused before the module is asked anything, so not even the defaults are written.
  EXPECT_EQ(profileLine(folder, "Tessmap"), "");
}

// run takes --set as configure does, and XScreenSaver's programs their --FIELD VALUE:
// a field or value that the command line got wrong is a usage error, found before the
// display is looked for, and nothing is stored.
TEST(RunSettings, AnUnknownFieldOrMalformedValueIsAUsageError) {
  // The modules' own programs are looked for in the same folder as dormivue.
  const std::string bounceProgram =
      std::filesystem::path(dvtest::dormivueProgram()).parent_path() / "dormivue-bounce";
  struct Case {
    std::string program;
    std::vector<std::string> args;
    const char* says;
  };
  // The last row ends on an option that lacks its value.
  const Case cases[] = {
      {dvtest::dormivueProgram(), {"run", "bounce", "--set", "nosuch=3"}, "no field \"nosuch\""},
      {dvtest::dormivueProgram(), {"run", "bounce", "--set", "lineCount"}, "--set wants"},
      {bounceProgram, {"--nosuch", "3"}, "no field \"nosuch\""},
      {bounceProgram, {"--lineCount", "abc"}, "lineCount takes a whole number"},
      {bounceProgram, {"--root", "--lineCount"}, "--lineCount"},
  };
  ScratchFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front() + " " + c.args.back());
    const auto result = dvtest::runProgram(c.program, folder, c.args, noDisplay);
    EXPECT_EQ(result.exitCode, 2) << result.err;
    // ElementsAre with a single matcher also demands that stderr hold exactly one line.
    EXPECT_THAT(dvtest::lines(result.err), testing::ElementsAre(HasSubstr(c.says)));
  }
  EXPECT_EQ(profileLine(folder, "Caromel"), "");
}

TEST(RunSettings, AModulesProgramListsItsFieldsInItsHelp) {
  // Builds the path of a module's program from its short name: "bounce" gives dormivue-bounce
  // beside dormivue.
  const auto program = [](const char* module) {
    return (std::filesystem::path(dvtest::dormivueProgram()).parent_path() /
            (std::string("dormivue-") + module))
        .string();
  };
  ScratchFolder folder;
  // The long spelling is tried here and -h further down, so both have to print the settings.
  const auto bounce = dvtest::runProgram(program("bounce"), folder, {"--help"}, noDisplay);
  EXPECT_EQ(bounce.exitCode, 0) << bounce.err;
  EXPECT_THAT(bounce.out, HasSubstr("--window-id"));
  EXPECT_THAT(bounce.out, HasSubstr("Settings of Caromel"));
  EXPECT_THAT(bounce.out, HasSubstr("--lineCount N"));
  EXPECT_THAT(bounce.out, HasSubstr("Line count: 1 to 100 (default 32)"));
  EXPECT_THAT(bounce.out, HasSubstr("--blankFirst 0|1"));
  const auto ledwink = dvtest::runProgram(program("ledwink"), folder, {"-h"}, noDisplay);
  EXPECT_THAT(ledwink.out, HasSubstr("--pattern N|ENTRY"));
  EXPECT_THAT(ledwink.out, HasSubstr("4 Synchronous Blink (default 3)"));
  // Only the option file's fields: the version and the enabled flag are not options.
  EXPECT_THAT(ledwink.out, testing::Not(HasSubstr("--enabled")));
  // Asking for help must not write even the default record.
  EXPECT_EQ(profileLine(folder, "Caromel"), "");
}

TEST(ConfigureCommand, WithoutADisplayOrSetItHintsAtSet) {
  ScratchFolder folder;
  // An empty DISPLAY names no server, while ":32767" names one that is not expected to answer;
  // both must end in the same hint.
  for (const char* display : {"", ":32767"}) {
    const auto result = dvtest::runDormivue(folder, {"configure", "space"},
                                            {{"DISPLAY", display}, {"WAYLAND_DISPLAY", ""}});
    EXPECT_EQ(result.exitCode, 2) << "DISPLAY=" << display;
    // The fields here include enabled, which configure can set although the modules' own programs
    // do not offer it.
    EXPECT_THAT(result.err, HasSubstr("--set FIELD=VALUE (fields: enabled, speed, starCount)"));
    EXPECT_EQ(dvtest::lines(result.err).size(), 1u) << result.err;
  }
}

}  // namespace
