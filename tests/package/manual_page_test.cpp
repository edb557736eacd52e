// The manual page and the program's own --help name the same commands and options.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "program_run.h"

namespace {

using Names = std::set<std::string>;

struct Output {
  std::string text;  // standard output and error
  int status = -1;
};

Output outputOf(const std::string& shellLine) {
  Output output;
  FILE* pipe = popen((shellLine + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.text.append(buffer, n);
  output.status = pclose(pipe);
  return output;
}

std::string helpOf(const std::string& command) {
  const dvtest::ScratchFolder folder;
  std::vector<std::string> args;
  if (!command.empty()) args.push_back(command);
  args.push_back("--help");
  const dvtest::ProgramResult result = dvtest::runDormivue(folder, args);
  return result.out + result.err;
}

// Hack options are spelled -root and -window-id as well; both name one option.
std::string normalised(const std::string& option) {
  if (option.size() > 2 && option[1] != '-') return "-" + option;
  return option;
}

// Words that begin with a dash and a letter, split at blanks and commas.
Names optionsIn(const std::string& text) {
  Names names;
  std::string word;
  const auto take = [&] {
    const bool option =
        word.size() > 1 && word[0] == '-' &&
        (std::isalpha(static_cast<unsigned char>(word[1])) || (word[1] == '-' && word.size() > 2));
    if (option) names.insert(normalised(word));
    word.clear();
  };
  for (const char c : text) {
    if (std::isspace(static_cast<unsigned char>(c)) || c == ',') {
      take();
    } else {
      word += c;
    }
  }
  take();
  names.erase("-h");
  names.erase("--help");
  return names;
}

// What --help lists under a heading: the first word of each entry line.
std::string entriesUnder(const std::string& help, const std::string& heading) {
  std::istringstream in(help);
  std::string line;
  std::string entries;
  bool inside = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] != ' ') inside = line == heading;
    const size_t start = line.find_first_not_of(' ');
    if (!inside || start != 2) continue;  // deeper lines continue a description
    entries += line.substr(start, line.find(' ', start) - start) + "\n";
  }
  return entries;
}

Names helpOptions(const std::string& command) {
  return optionsIn(entriesUnder(helpOf(command), "Options:"));
}

Names helpCommands() {
  const std::string entries = entriesUnder(helpOf(""), "Subcommands:");
  std::istringstream in(entries);
  Names names;
  for (std::string name; in >> name;) names.insert(name);
  return names;
}

// The manual page's commands (.SS under COMMANDS) and the options that each one's
// tagged paragraphs (.TP) name.
struct Manual {
  std::map<std::string, Names> options;
  bool readable = false;
};

std::string unescaped(std::string line) {
  for (const char* escape : {"\\-", "\\fB", "\\fR", "\\fI", "\\fP", "\""}) {
    const std::string e = escape;
    const std::string with = e == "\\-" ? "-" : "";
    for (size_t at; (at = line.find(e)) != std::string::npos;) line.replace(at, e.size(), with);
  }
  return line;
}

Manual readManual() {
  Manual manual;
  std::ifstream in(DV_MANUAL_PAGE);
  manual.readable = in.good();
  std::string section;
  std::string command;
  bool tagLine = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(".SH ", 0) == 0) {
      section = unescaped(line.substr(4));
      command = "";
      continue;
    }
    if (section == "COMMANDS" && line.rfind(".SS ", 0) == 0) {
      command = unescaped(line.substr(4));
      manual.options[command];
      continue;
    }
    if (line == ".TP") {
      tagLine = true;
      continue;
    }
    if (!tagLine) continue;
    tagLine = false;
    if (section == "COMMANDS" && !command.empty()) {
      const Names found = optionsIn(unescaped(line));
      manual.options[command].insert(found.begin(), found.end());
    }
  }
  return manual;
}

TEST(ManualPage, NamesTheCommandsThatHelpLists) {
  const Manual manual = readManual();
  ASSERT_TRUE(manual.readable) << DV_MANUAL_PAGE;
  Names documented;
  for (const auto& [command, options] : manual.options) documented.insert(command);
  const Names listed = helpCommands();
  ASSERT_FALSE(listed.empty());
  EXPECT_EQ(documented, listed);
}

TEST(ManualPage, GivesEachCommandTheOptionsOfItsHelp) {
  const Manual manual = readManual();
  ASSERT_TRUE(manual.readable) << DV_MANUAL_PAGE;
  for (const std::string& command : helpCommands()) {
    const auto documented = manual.options.find(command);
    ASSERT_NE(documented, manual.options.end()) << command;
    EXPECT_EQ(documented->second, helpOptions(command)) << "dormivue " << command;
  }
}

// A mistyped request or escape still renders, silently wrong: groff's warnings catch it.
TEST(ManualPage, RendersWithoutWarnings) {
  if (std::system("command -v groff >/dev/null 2>&1") != 0) GTEST_SKIP() << "no groff";
  const Output groff = outputOf(std::string("groff -man -ww -z ") + DV_MANUAL_PAGE);
  EXPECT_EQ(groff.status, 0);
  EXPECT_EQ(groff.text, "");
}

}  // namespace
