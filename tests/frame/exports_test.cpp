// A module library shows exactly its two exports and nothing else of its own.
#include <gtest/gtest.h>
#include <stdio.h>

#include <filesystem>
#include <set>
#include <string>

#include "built_modules.h"

namespace {

// Imports are left out by nm itself. If nm cannot run, the set comes back empty and the comparison
// fails.
std::set<std::string> definedDynamicSymbols(const std::string& file) {
  std::set<std::string> names;
  const std::string command = "nm -D --defined-only " + file + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return names;
  char line[512];
  while (fgets(line, sizeof line, pipe) != nullptr) {
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    const size_t space = text.rfind(' ');
    // The name is the last word of a line: "0000000000004010 T SAVER_PROC" gives "SAVER_PROC".
    if (space != std::string::npos) names.insert(text.substr(space + 1));
  }
  pclose(pipe);
  return names;
}

// Every library of the build's module folder, so that a new module is held to it too.
std::set<std::string> builtModules() {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(DV_MODULE_DIR)) {
    if (entry.path().extension() == ".so") names.insert(entry.path().stem().string());
  }
  return names;
}

TEST(ModuleExports, AreExactlyTheSaverEntryAndTheVersionWord) {
  const std::set<std::string> modules = builtModules();
  for (const host::BuiltModule& module : host::builtModules) {
    EXPECT_TRUE(modules.count(module.name) == 1)
        << module.name << ".so is not in " << DV_MODULE_DIR;
  }
  for (const std::string& name : modules) {
    const std::string file = std::string(DV_MODULE_DIR) + "/" + name + ".so";
    EXPECT_EQ(definedDynamicSymbols(file),
              (std::set<std::string>{"MODULESOURCE_VERSION", "SAVER_PROC"}))
        << file;
  }
}

}  // namespace
