// The pieces that meet XScreenSaver: the per-module program's command line, the option
// file written from a settings table, and the values a run sets.
#include <gtest/gtest.h>

#include "program_name.h"
#include "run_settings.h"
#include "xscreensaver_options.h"

namespace {

using Line = std::vector<std::string>;

// The program's values are XScreenSaver's: kept under a profile application of their
// own, unless the line names one.
TEST(ModuleProgram, ItsCommandLineBecomesARunWithSettings) {
  const struct {
    Line given;
    Line expected;
  } cases[] = {
      {{"dormivue", "run", "bounce"}, {"dormivue", "run", "bounce"}},
      {{"/usr/libexec/xscreensaver/dormivue-bounce", "--root"},
       {"/usr/libexec/xscreensaver/dormivue-bounce", "run", "bounce", "--unset-default",
        "--profile-app", "XScreenSaver", "--root"}},
      // The preview line of the settings window, with options as the option file writes them.
      {{"dormivue-space", "--root", "--speed", "3", "--window-id", "0x1200007"},
       {"dormivue-space", "run", "space", "--unset-default", "--profile-app", "XScreenSaver",
        "--root", "--set", "speed=3", "--window-id", "0x1200007"}},
      {{"dormivue-ledwink", "-pattern", "2", "--trace=t.jsonl", "--leds", "x11"},
       {"dormivue-ledwink", "run", "ledwink", "--unset-default", "--profile-app", "XScreenSaver",
        "--set", "pattern=2", "--trace=t.jsonl", "--leds", "x11"}},
      {{"dormivue-bounce", "--lineCount=7", "--blankFirst"},
       {"dormivue-bounce", "run", "bounce", "--unset-default", "--profile-app", "XScreenSaver",
        "--set", "lineCount=7", "--blankFirst"}},
      {{"dormivue-bounce", "--profile-app", "Mine", "--lineCount", "7"},
       {"dormivue-bounce", "run", "bounce", "--unset-default", "--profile-app", "Mine", "--set",
        "lineCount=7"}},
      {{"dormivue-bounce", "--profile-app=Mine"},
       {"dormivue-bounce", "run", "bounce", "--unset-default", "--profile-app=Mine"}},
      {{"dormivue-"}, {"dormivue-"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(host::commandLineForProgramName(c.given), c.expected) << c.given[0];
  }
}

const char* const shapes[] = {"Round", "Square", "Star"};
// After the name come the offset, lowest, highest and default values. Offsets rise by four up to
// 24, which makes the 28 given as the table's size.
const DvSettingsField fields[] = {
    {"version", 0, 0, 0, 0x00010002, 0, DV_FIELD_VERSION, nullptr, 0},
    {"enabled", 4, 0, 1, 1, 11, DV_FIELD_FLAG, nullptr, 0},
    {"speed", 8, 0, 4, 2, 12, DV_FIELD_NUMBER, nullptr, 0},
    {"lineCount", 12, 1, 100, 32, 13, DV_FIELD_NUMBER, nullptr, 0},
    {"blankFirst", 16, 0, 1, 0, 14, DV_FIELD_FLAG, nullptr, 0},
    {"trails", 20, 0, 1, 1, 15, DV_FIELD_FLAG, nullptr, 0},
    {"shape", 24, 0, 2, 1, 16, DV_FIELD_LIST, shapes, 3},
};
// The last number must equal the count of rows in `fields`; change both together.
const DvSettingsTable table{28, fields, 7};

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(OptionFile, EachSettableFieldPassesItsOptionAndNothingAtItsDefault) {
  const std::string xml = host::xscreensaverOptions("dormivue-test", "Tester", table);
  EXPECT_TRUE(contains(xml, "<screensaver name=\"dormivue-test\" _label=\"Tester\">"));
  EXPECT_TRUE(contains(xml, "<command arg=\"--root\"/>"));
  EXPECT_TRUE(contains(xml, "<number id=\"speed\" type=\"slider\" arg=\"--speed %\""));
  EXPECT_TRUE(contains(xml, "low=\"0\" high=\"4\" default=\"2\""));
  EXPECT_TRUE(contains(xml, "arg=\"--lineCount %\""));
  EXPECT_TRUE(contains(xml, "_label=\"Line count\""));
  EXPECT_TRUE(contains(xml, "low=\"1\" high=\"100\" default=\"32\""));
  // A check box passes its option only when it leaves its default.
  EXPECT_TRUE(contains(xml,
                       "<boolean id=\"blankFirst\" _label=\"Blank first\" "
                       "arg-set=\"--blankFirst 1\"/>"));
  EXPECT_TRUE(contains(xml,
                       "<boolean id=\"trails\" _label=\"Trails\" "
                       "arg-unset=\"--trails 0\"/>"));
  // A list has no label of its own in the settings window: each entry names it.
  EXPECT_TRUE(
      contains(xml, "<option id=\"shape0\" _label=\"Shape: Round\" arg-set=\"--shape 0\"/>"));
  EXPECT_TRUE(contains(xml, "<option id=\"shape1\" _label=\"Shape: Square\"/>"));
  EXPECT_TRUE(
      contains(xml, "<option id=\"shape2\" _label=\"Shape: Star\" arg-set=\"--shape 2\"/>"));
  EXPECT_FALSE(contains(xml, "id=\"version\""));
  EXPECT_FALSE(contains(xml, "id=\"enabled\""));
}

TEST(OptionFile, TheDescriptionComesBeforeTheModulesNameAndIsEscaped) {
  const std::string plain = host::xscreensaverOptions("dormivue-test", "Tester", table);
  EXPECT_TRUE(contains(plain, "<_description>\nTester, a Dormivue screen-saver module.\n"));
  const std::string xml = host::xscreensaverOptions(
      "dormivue-test", "Tester", table, "Draws <shapes> & lines.\n\nSpeed: fast.\n\n\n");
  EXPECT_TRUE(contains(xml,
                       "<_description>\nDraws &lt;shapes&gt; &amp; lines.\n\nSpeed: fast.\n\n"
                       "Tester, a Dormivue screen-saver module.\n  </_description>"));
}

// XScreenSaver passes nothing for an option at its default: the program's line then
// stands for every field the dialog edits; the enabled flag stays the host's.
TEST(RunSettings, UnsetFieldsTakeTheirDefaultsOnlyWhenAskedTo) {
  using Values = std::vector<std::string>;
  // Given values come first, unchanged and in their order; missing fields follow in table order
  // with their defaults. Names match without regard to case: LINECOUNT=7 keeps lineCount=32 from
  // being added. Version and enabled are never filled in, and keepStored adds nothing.
  const struct {
    Values given;
    host::UnsetFields unset;
    Values expected;
  } cases[] = {
      {{"lineCount=7"}, host::UnsetFields::keepStored, {"lineCount=7"}},
      {{}, host::UnsetFields::keepStored, {}},
      {{"LINECOUNT=7", "shape=star"},
       host::UnsetFields::takeDefaults,
       {"LINECOUNT=7", "shape=star", "speed=2", "blankFirst=0", "trails=1"}},
      {{},
       host::UnsetFields::takeDefaults,
       {"speed=2", "lineCount=32", "blankFirst=0", "trails=1", "shape=1"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(host::valuesToSet(table, c.given, c.unset), c.expected);
  }
}

}  // namespace
