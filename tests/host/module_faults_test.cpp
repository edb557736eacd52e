// Damaged module files and empty names: one clear line, and the other modules unharmed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "program_run.h"

namespace {

using dvtest::ScratchFolder;

// Cut-off copies of a real module: dlopen would map pages past the end of the file
// and die of SIGBUS on touching them.
TEST(ModuleFaults, ADamagedModuleFileIsNotLoadableAndTheOthersStillAre) {
  const std::string whole = dvtest::readFile(dvtest::boxmoverPath());
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"cut1000", whole.substr(0, 1000)}, {"cut4096", whole.substr(0, 4096)},
      {"cut8192", whole.substr(0, 8192)}, {"cutlast", whole.substr(0, whole.size() - 1)},
      {"text", "not a library at all\n"},
  };
  ScratchFolder folder;
  const std::string modules = folder.file("modules");
  std::filesystem::create_directory(modules);
  for (const Case& c : cases) std::ofstream(modules + "/" + c.name + ".so") << c.bytes;
  const auto listed = dvtest::runDormivue(
      folder, {"list"}, {{"DORMIVUE_MODULE_PATH", modules + ":" + DV_HOST_TEST_MODULE_DIR}});
  ASSERT_EQ(listed.exitCode, 0) << listed.err;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool seen = false;
    for (const std::string& line : dvtest::lines(listed.out)) {
      if (line.rfind(c.name, 0) == 0) seen = line.find("not loadable") != std::string::npos;
    }
    EXPECT_TRUE(seen) << listed.out;
    const auto recorded =
        dvtest::runDormivue(folder, {"record", modules + "/" + c.name + ".so", "--seconds", "1"});
    EXPECT_EQ(recorded.exitCode, 1) << recorded.err;
    EXPECT_NE(recorded.err.find(c.name), std::string::npos) << recorded.err;
  }
  EXPECT_NE(listed.out.find("\"Boxmover\""), std::string::npos) << listed.out;
}

TEST(ModuleFaults, AnEmptyModuleNameIsSaidToBeEmpty) {
  ScratchFolder folder;
  const auto result = dvtest::runDormivue(folder, {"record", ""});
  EXPECT_NE(result.exitCode, 0);
  EXPECT_NE(result.err.find("empty name"), std::string::npos) << result.err;
}

}  // namespace
