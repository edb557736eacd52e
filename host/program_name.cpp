#include "program_name.h"

#include <algorithm>
#include <filesystem>
#include <set>

namespace host {
namespace {

// run's own options; every other --NAME VALUE on such a line is a settings field.
const std::set<std::string> runFlags{"root", "pacing", "unset-default", "help", "h"};
const std::set<std::string> runOptionsWithValue{
    "window-id", "window", "seconds", "desktop", "trace", "leds", "profile-app", "nice", "set"};

// NAME of "--NAME", "-NAME" or "--NAME=VALUE"; empty for a word that is no option.
std::string optionName(const std::string& word) {
  const size_t start = word.find_first_not_of('-');
  if (start == 0 || start == std::string::npos) return "";
  return word.substr(start, word.find('=') - start);
}

}  // namespace

std::vector<std::string> commandLineForProgramName(const std::vector<std::string>& args) {
  if (args.empty()) return args;
  const std::string program = std::filesystem::path(args[0]).filename().string();
  const std::string prefix = moduleProgramPrefix;
  if (program.size() <= prefix.size() || program.compare(0, prefix.size(), prefix) != 0) {
    return args;
  }
  std::vector<std::string> line{args[0], "run", program.substr(prefix.size()), "--unset-default"};
  const bool appGiven = std::any_of(args.begin() + 1, args.end(), [](const std::string& word) {
    return optionName(word) == "profile-app";
  });
  if (!appGiven) line.insert(line.end(), {"--profile-app", programsProfileApp});
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& word = args[i];
    const std::string name = optionName(word);
    if (name.empty()) {
      line.push_back(word);
      continue;
    }
    const bool inlineValue = word.find('=') != std::string::npos;
    if (runFlags.count(name) != 0 || runOptionsWithValue.count(name) != 0) {
      line.push_back(word);
      if (runOptionsWithValue.count(name) != 0 && !inlineValue && i + 1 < args.size()) {
        line.push_back(args[++i]);
      }
    } else if (inlineValue) {
      line.insert(line.end(), {"--set", name + word.substr(word.find('='))});
    } else if (i + 1 < args.size()) {
      line.insert(line.end(), {"--set", name + "=" + args[++i]});
    } else {
      line.push_back(word);  // the parser says what is wrong with it
    }
  }
  return line;
}

}  // namespace host
