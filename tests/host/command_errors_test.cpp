// Bad command lines and failures at the start: one line on stderr, a failure status,
// and no file left behind.
#include <gtest/gtest.h>

#include <filesystem>

#include "program_run.h"

namespace {

using dvtest::ScratchFolder;

// Runs the program once for each row of a table of failing command lines and holds every run to
// the same checks. A row gives the arguments, the text the message must contain and, where needed,
// environment variables or a folder to make first. inFolder turns the placeholders in the
// arguments into real paths just before the run, since the scratch folder is new for each row.
struct Case {
  const char* name;
  std::vector<std::string> args;  // "@" stands for the scratch folder
  const char* says;
  std::map<std::string, std::string> env = {};
  const char* folderToMake = nullptr;  // made before the run, in the scratch folder
};

std::vector<std::string> inFolder(const std::vector<std::string>& args,
                                  const ScratchFolder& folder) {
  std::vector<std::string> out;
  // The loop works on a copy of each argument, so the table keeps its placeholders. "@/a.gif"
  // becomes the folder's path followed by "/a.gif"; an "@" further along in an argument stays as
  // it is.
  for (std::string arg : args) {
    if (arg.rfind("@", 0) == 0) arg = folder.path() + arg.substr(1);
    // Only an argument that is exactly BOXMOVER is replaced by the test module's path.
    if (arg == "BOXMOVER") arg = dvtest::boxmoverPath();
    out.push_back(arg);
  }
  return out;
}

TEST(CommandErrors, OneLineAFailureStatusAndNoFileLeft) {
  const std::vector<std::string> record{"record", "BOXMOVER", "--seconds", "1", "-o", "@/a.gif"};
  // The extra options follow a complete, valid command, so one option is the reason for the
  // failure. With "--seconds", "0" the line holds --seconds twice, first 1 and then 0.
  const auto with = [&record](std::vector<std::string> more) {
    std::vector<std::string> args = record;
    args.insert(args.end(), more.begin(), more.end());
    return args;
  };
  // Rows built on record isolate one bad option or a failing module; the others spell out their
  // whole line because they lack a part or use another command. The version rows drive the test
  // module through its environment: 0x00010003 differs from the host's 0x00010002 in the last
  // digit alone.
  const Case cases[] = {
      {"unknown module", {"record", "nosuchsaver", "-o", "@/a.gif"}, "nosuchsaver"},
      {"unknown module file", {"record", "@/none.so", "-o", "@/a.gif"}, "none.so"},
      {"no module", {"record", "-o", "@/a.gif"}, "MODULE"},
      {"size too small", with({"--size", "15x600"}), "cannot serve a 15x600 screen"},
      {"size too large", with({"--size", "800x20000"}), "cannot serve a 800x20000 screen"},
      {"size not a size", with({"--size", "big"}), "--size"},
      {"fps zero", with({"--fps", "0"}), "--fps"},
      {"fps too high", with({"--fps", "101"}), "--fps"},
      {"fps not a number", with({"--fps", "fast"}), "--fps"},
      {"seconds zero", with({"--seconds", "0"}), "--seconds"},
      {"seconds negative", with({"--seconds=-3"}), "--seconds"},
      {"seconds not a number", with({"--seconds", "abc"}), "whole number"},
      {"seconds in hexadecimal", with({"--seconds", "0x10"}), "whole number"},
      {"start time in hexadecimal", with({"--start-time", "0x10"}), "whole number"},
      {"picture and journal one file in two spellings",
       {"record", "BOXMOVER", "-o", "@/same.gif", "--trace", "@/./same.gif"},
       "same file"},
      {"unexpected arguments, in the order given", {"list", "first", "second"}, "first second"},
      {"clock unknown", with({"--clock", "sundial"}), "--clock"},
      {"leds unknown", with({"--leds", "morse"}), "--leds"},
      {"run's start time not a number",
       {"run", "BOXMOVER", "--start-time", "soon"},
       "whole number"},
      {"start time with real clock", with({"--clock", "real", "--start-time", "5"}),
       "--start-time"},
      {"output folder missing", {"record", "BOXMOVER", "-o", "@/no/such/a.gif"}, "cannot write"},
      {"output is a folder",
       {"record", "BOXMOVER", "-o", "@/old.gif"},
       "is a folder",
       {},
       "old.gif"},
      {"output kind unknown", {"record", "BOXMOVER", "-o", "@/a.bmp"}, ".gif or .png"},
      {"journal folder missing", with({"--trace", "@/no/such/trace.jsonl"}), "cannot write"},
      {"desktop missing", with({"--desktop", "@/none.png"}), "none.png"},
      {"module fails to start", record, "could not start", {{"BOXMOVER_FAIL_START", "1"}}},
      {"module of another protocol version",
       record,
       "boxmover.so is not loadable: its MODULESOURCE_VERSION is 0x00010003, this host loads "
       "0x00010002",
       {{"BOXMOVER_VERSION", "0x00010003"}}},
      {"module of version 0",
       {"enable", "BOXMOVER"},
       "its MODULESOURCE_VERSION is 0x00000000",
       {{"BOXMOVER_VERSION", "0"}}},
      {"unknown command", {"explode"}, "explode"},
      {"enable unknown module", {"enable", "nosuchsaver"}, "nosuchsaver"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder folder;
    // The folder must exist before the run, so that the output path old.gif already names a folder
    // when the program looks at it.
    if (c.folderToMake != nullptr) std::filesystem::create_directory(folder.file(c.folderToMake));
    const auto result = dvtest::runDormivue(folder, inFolder(c.args, folder), c.env);
    // Bad command lines and failures at run time share the table, so no single status is expected.
    EXPECT_GT(result.exitCode, 0);
    const auto errLines = dvtest::lines(result.err);
    // An assertion, not an expectation: the checks below index the first line, which an empty
    // stderr would not have.
    ASSERT_EQ(errLines.size(), 1u) << result.err;
    EXPECT_EQ(errLines[0].rfind("dormivue: ", 0), 0u) << errLines[0];
    EXPECT_NE(errLines[0].find(c.says), std::string::npos) << errLines[0];
    auto left = folder.files();
    // The folder made for the row is no leftover. Rows without one pass an empty name, which
    // matches no file.
    std::erase(left, c.folderToMake != nullptr ? c.folderToMake : "");
    // The message after << is evaluated only on failure, so front() is not called on an empty
    // list.
    EXPECT_TRUE(left.empty()) << left.front();
  }
}

}  // namespace
