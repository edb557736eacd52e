// list, enable, disable and profile, on the Boxmover module and stored records.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "built_modules.h"
#include "dormivue/host/profile.h"
#include "dormivue/inspect.h"
#include "dormivue/profile.h"
#include "program_run.h"

namespace {

using dvtest::ScratchFolder;
using ::testing::HasSubstr;

// Environment for a child run that points its module search at the folder of the tests' own
// modules, where boxmover is found by its bare name.
std::map<std::string, std::string> testModulePath() {
  return {{"DORMIVUE_MODULE_PATH", DV_HOST_TEST_MODULE_DIR}};
}

// The trailing space makes the whole first word match: "boxmover" does not pick up a line that
// begins "boxmover2 ". With no such line the result is empty, so the caller's HasSubstr check
// fails and shows that.
std::string listLineOf(const std::string& out, const std::string& name) {
  for (const auto& line : dvtest::lines(out)) {
    if (line.rfind(name + " ", 0) == 0) return line;
  }
  return "";
}

// All runs share one scratch folder and so one profile: what disable stores is what the next list
// reads.
TEST(ModuleCommands, ListShowsTitleAndStateThatEnableAndDisableChange) {
  ScratchFolder folder;
  auto list = dvtest::runDormivue(folder, {"list"}, testModulePath());
  ASSERT_EQ(list.exitCode, 0) << list.err;
  EXPECT_THAT(listLineOf(list.out, "boxmover"), HasSubstr("\"Boxmover\""));
  // Nothing has been stored in this fresh folder yet, so a module without a record counts as
  // enabled.
  EXPECT_THAT(listLineOf(list.out, "boxmover"), HasSubstr(" enabled "));

  const auto disable = dvtest::runDormivue(folder, {"disable", "boxmover"}, testModulePath());
  ASSERT_EQ(disable.exitCode, 0) << disable.err;
  // The answer gives the module's title, not the name that was typed.
  EXPECT_EQ(disable.out, "Boxmover: disabled\n");
  list = dvtest::runDormivue(folder, {"list"}, testModulePath());
  EXPECT_THAT(listLineOf(list.out, "boxmover"), HasSubstr(" disabled "));

  // Another application name has records of its own.
  list = dvtest::runDormivue(folder, {"list", "--profile-app", "Other"}, testModulePath());
  // The disabled record just stored belongs to the default application, so under "Other" the
  // module is back at its default.
  EXPECT_THAT(listLineOf(list.out, "boxmover"), HasSubstr(" enabled "));

  // Given as a path, the module needs no search, hence no module path in the environment.
  const auto enable = dvtest::runDormivue(folder, {"enable", dvtest::boxmoverPath()});
  ASSERT_EQ(enable.exitCode, 0) << enable.err;
  EXPECT_EQ(enable.out, "Boxmover: enabled\n");
}

// The file name bounce and the title Caromel differ here, so a match by either shows in the
// output: every spelling must end in the title's line.
TEST(ModuleCommands, AModuleIsNamedByItsFileNameOrItsTitleInAnyCase) {
  const std::map<std::string, std::string> realModules{{"DORMIVUE_MODULE_PATH", DV_MODULE_DIR}};
  for (const char* name : {"bounce", "caromel", "CAROMEL", "Bounce"}) {
    SCOPED_TRACE(name);
    ScratchFolder folder;
    const auto result = dvtest::runDormivue(folder, {"disable", name}, realModules);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "Caromel: disabled\n");
  }
  ScratchFolder folder;
  // The commands that take a module all take its title.
  const std::vector<std::vector<std::string>> byTitle{
      {"record", "Caromel", "--seconds", "1", "--size", "64x48"},
      {"configure", "caromel", "--set", "speed=3"},
      {"enable", "CAROMEL"}};
  // These runs share one profile, and only their success matters; what they store is not looked
  // at.
  for (const auto& args : byTitle) {
    SCOPED_TRACE(args.front());
    const auto result = dvtest::runDormivue(folder, args, realModules);
    EXPECT_EQ(result.exitCode, 0) << result.err;
  }
  // One letter longer than the title, so a match on the beginning alone would wrongly succeed.
  const auto unknown = dvtest::runDormivue(folder, {"disable", "caromels"}, realModules);
  EXPECT_NE(unknown.exitCode, 0);
  EXPECT_THAT(unknown.err, HasSubstr("caromels"));
  // Each folder searched is named once, though the module path and the folder beside the
  // platform library are the same here.
  const std::string searched = std::string(DV_MODULE_DIR) + ":" + DV_MODULE_DIR;
  EXPECT_THAT(unknown.err, ::testing::Not(HasSubstr(searched))) << unknown.err;
}

// The program copied to a bin/ of its own, away from the build tree and its modules;
// its library comes along, as it would with a copied installation.
std::string copyProgramWithoutModules(const ScratchFolder& folder) {
  namespace fs = std::filesystem;
  fs::create_directories(folder.file("copy/bin"));
  const fs::path program = dvtest::dormivueProgram();
  const std::string copy = folder.file("copy/bin/dormivue");
  fs::copy_file(program, copy);
  // A copy, not a link: the platform library looks for the modules beside itself.
  fs::create_directories(folder.file("copy/lib"));
  // The libraries lie in lib beside the program's bin folder. copy_file follows symbolic links, so
  // a linked library arrives as a full file; it throws on a subfolder, so lib must hold files
  // only.
  for (const auto& entry : fs::directory_iterator(program.parent_path().parent_path() / "lib")) {
    fs::copy_file(entry.path(), folder.file("copy/lib/" + entry.path().filename().string()));
  }
  return copy;
}

// One command that goes through all modules and one that looks for a single module must fail
// alike, naming both the folder searched and the variable that would change it.
TEST(ModuleCommands, AProgramWithoutItsModulesSaysWhereItLookedAndFails) {
  ScratchFolder folder;
  const std::string program = copyProgramWithoutModules(folder);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"list"}, std::vector<std::string>{"enable", "tessmap"}}) {
    SCOPED_TRACE(args[0]);
    // The build's runpath would find the build tree's library, and its modules.
    const auto result =
        dvtest::runProgram(program, folder, args, {{"LD_LIBRARY_PATH", folder.file("copy/lib")}});
    EXPECT_NE(result.exitCode, 0);
    EXPECT_THAT(result.err, HasSubstr(folder.file("copy/")));  // where it looked
    EXPECT_THAT(result.err, HasSubstr("DORMIVUE_MODULE_PATH"));
  }
}

// Writes the words as one binary record in this machine's byte order; six words make 24 bytes. A
// failed ASSERT here returns from store only, and the calling test goes on.
void store(const char* app, const char* key, std::initializer_list<uint32_t> words) {
  std::vector<uint32_t> record(words);
  ASSERT_TRUE(PrfWriteProfileData(HINI_USERPROFILE, app, key, record.data(),
                                  static_cast<ULONG>(record.size() * 4)));
}

TEST(ModuleCommands, ProfileDecodesTheRecordsOfOneApplication) {
  ScratchFolder folder;
  // Sends this process's own profile writes to the file that the program, started on the same
  // folder, reads later.
  dv::setProfilePath(folder.file("profile.db"));
  store("Dormivue", "Caromel", {0x00010002, 1, 2, 32, 10, 0});
  store("Dormivue", "Ledwink", {0x00010002, 0, 4, 3});
  // Three words are 12 bytes where this module's record has 16, so it is shown as raw bytes. Each
  // word appears low byte first: 0x00010002 becomes 02000100.
  store("Dormivue", "Astrevo", {0x00010002, 1, 4});
  store("Elsewhere", "Tessmap", {0x00010002, 1, 4, 60});
  store("Dormivue", "dormivue-idle", {0x00010000, 15, 30});
  // Same length as the idle record above, but the first word is 0x00020000 instead of 0x00010000;
  // that alone makes it unrecognised and shown as bytes.
  store("Elsewhere", "dormivue-idle", {0x00020000, 15, 30});
  dv::setProfilePath("");

  const auto shown = dvtest::runDormivue(folder, {"profile"});
  ASSERT_EQ(shown.exitCode, 0) << shown.err;
  const auto out = dvtest::lines(shown.out);
  // Compared as sets, so the order in which the records are listed is left open.
  EXPECT_EQ(std::set<std::string>(out.begin(), out.end()),
            (std::set<std::string>{
                "Caromel: version=0x00010002 enabled=1 speed=2 lineCount=32 colourRun=10 "
                "blankFirst=0",
                "Ledwink: version=0x00010002 enabled=0 speed=4 pattern=3 (Walking One)",
                "Astrevo: 12 bytes, not 16 (the module replaces it): 020001000100000004000000",
                "dormivue-idle: timeout=15 offAfter=30"}));

  const auto elsewhere = dvtest::runDormivue(folder, {"profile", "--profile-app", "Elsewhere"});
  const auto elsewhereOut = dvtest::lines(elsewhere.out);
  EXPECT_EQ(std::set<std::string>(elsewhereOut.begin(), elsewhereOut.end()),
            (std::set<std::string>{"Tessmap: version=0x00010002 enabled=1 speed=4 points=60",
                                   "dormivue-idle: 12 bytes 000002000f0000001e000000 (no idle "
                                   "settings record: idle takes the defaults)"}));
}

TEST(ModuleCommands, ADamagedProfileIsReportedOnceAndLeftAsItWas) {
  ScratchFolder folder;
  const std::string garbage(8192, 'x');
  {
    // The block closes the stream, so all 8192 bytes are in the file before the program opens it.
    std::ofstream out(folder.file("profile.db"), std::ios::binary);
    out << garbage;
  }
  const auto list = dvtest::runDormivue(folder, {"list"}, testModulePath());
  // Titles come from the modules themselves, so list still succeeds without a usable profile.
  EXPECT_EQ(list.exitCode, 0) << list.err;
  EXPECT_THAT(listLineOf(list.out, "boxmover"), HasSubstr("\"Boxmover\""));
  const std::string line =
      "dormivue: the user profile " + folder.file("profile.db") + " is not a readable database";
  EXPECT_EQ(list.err.rfind(line, 0), 0u) << list.err;
  EXPECT_EQ(dvtest::lines(list.err).size(), 1u) << list.err;
  // The file must stay byte for byte the same: neither repaired nor replaced by a new database.
  EXPECT_EQ(dvtest::readFile(folder.file("profile.db")), garbage);
}

// The option files the build writes say what each module shows: the paragraphs of its
// description.txt, after the line the settings window shows; the text comes from a
// file of plain ASCII, as the file's declared encoding can hold.
TEST(ModuleCommands, XscreensaverOptionsCarryTheModulesDescription) {
  for (const host::BuiltModule& module : host::builtModules) {
    SCOPED_TRACE(module.name);
    const std::string built = dvtest::readFile(std::string(DV_BINARY_DIR) +
                                               "/xscreensaver/dormivue-" + module.name + ".xml");
    const std::string opening = "<_description>\n";
    const size_t start = built.find(opening);
    ASSERT_NE(start, std::string::npos) << built;
    const size_t end = built.find("  </_description>", start);
    EXPECT_GT(dvtest::lines(built.substr(start, end - start)).size(), 4u) << built;
    const std::string description =
        dvtest::readFile(std::string(DV_SOURCE_DIR) + "/" + module.name + "/description.txt");
    // The first blank line ends the settings window's line; adding 2 skips both newlines, so the
    // text starts at the second paragraph.
    const std::string paragraphs = description.substr(description.find("\n\n") + 2);
    // Compares only the length of the paragraphs, because the program adds text of its own after
    // them.
    EXPECT_EQ(built.substr(start + opening.size(), paragraphs.size()), paragraphs) << built;
    EXPECT_EQ(built.find(module.description), std::string::npos) << built;
  }
  ScratchFolder folder;
  const std::map<std::string, std::string> realModules{{"DORMIVUE_MODULE_PATH", DV_MODULE_DIR}};
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // program reads it.
  std::ofstream(folder.file("plain.txt")) << "Blinks.\n";
  // The byte 0xe9 lies outside ASCII, which ends at 0x7f.
  std::ofstream(folder.file("latin.txt")) << "Blinks \xe9.\n";
  const auto plain = dvtest::runDormivue(
      folder, {"xscreensaver-options", "ledwink", "--description", folder.file("plain.txt")},
      realModules);
  EXPECT_EQ(plain.exitCode, 0) << plain.err;
  EXPECT_THAT(plain.out, HasSubstr("<_description>\nBlinks.\n\nLedwink, a Dormivue"));
  for (const char* bad : {"latin.txt", "missing.txt"}) {
    SCOPED_TRACE(bad);
    const auto refused = dvtest::runDormivue(
        folder, {"xscreensaver-options", "ledwink", "--description", folder.file(bad)},
        realModules);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(dvtest::lines(refused.err).size(), 1u) << refused.err;
    EXPECT_THAT(refused.err, HasSubstr(bad));
    // A refusal leaves standard output empty, so a caller that redirects it gets no partial option
    // file.
    EXPECT_EQ(refused.out, "");
  }
}

}  // namespace
