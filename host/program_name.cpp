/*
 * Turns the command line of a program named dormivue-MODULE into the equivalent `run` line, and
 * writes the help for the module's settings fields. The module comes from the file name; run's own
 * options pass through with their values, and other options become --set pairs.
 */
#include "program_name.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>

#include "xscreensaver_options.h"

namespace host {
namespace {

// run's own options; every other --NAME VALUE on such a line is a settings field.
const std::set<std::string> runFlags{"root", "pacing", "unset-default", "help", "h"};
const std::set<std::string> runOptionsWithValue{
    "window-id", "window", "seconds", "desktop", "trace", "leds", "profile-app", "nice", "set"};

// NAME of "--NAME", "-NAME" or "--NAME=VALUE"; empty for a word that is no option.
std::string optionName(const std::string& word) {
  // "--leds=on" gives start 2 and the four characters up to "=", "leds". Without "=" the length is
  // huge and substr stops at the end of the word. A word of dashes only is no option.
  const size_t start = word.find_first_not_of('-');
  if (start == 0 || start == std::string::npos) return "";
  return word.substr(start, word.find('=') - start);
}

}  // namespace

std::string moduleOfProgram(const std::string& program) {
  const std::string name = std::filesystem::path(program).filename().string();
  const std::string prefix = moduleProgramPrefix;
  // The bare prefix "dormivue-" names no module and counts as dormivue itself.
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return "";
  return name.substr(prefix.size());
}

std::vector<std::string> commandLineForProgramName(const std::vector<std::string>& args) {
  if (args.empty()) return args;
  const std::string module = moduleOfProgram(args[0]);
  if (module.empty()) return args;
  // For example, "dormivue-x --speed 5 --root" becomes "run x --unset-default --profile-app
  // XScreenSaver --set speed=5 --root".
  std::vector<std::string> line{args[0], "run", module, "--unset-default"};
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
      // The value is taken along here so that it is not read as an option itself. One given after
      // "=" is already in the word, and a missing one is left for the parser to notice.
      if (runOptionsWithValue.count(name) != 0 && !inlineValue && i + 1 < args.size()) {
        line.push_back(args[++i]);
      }
    } else if (inlineValue) {
      line.insert(line.end(), {"--set", name + word.substr(word.find('='))});
    } else if (i + 1 < args.size()) {
      // The next word is the value whatever it looks like, so "--speed -5" becomes speed=-5.
      line.insert(line.end(), {"--set", name + "=" + args[++i]});
    } else {
      line.push_back(word);  // the parser says what is wrong with it
    }
  }
  return line;
}

std::string settingsFieldsHelp(const std::string& title, const DvSettingsTable& table) {
  std::string text = "Settings of " + title + ", each as --FIELD VALUE (stored before the run):\n";
  for (ULONG i = 0; i < table.fieldCount; ++i) {
    const DvSettingsField& field = table.fields[i];
    // The version is the record's own; whether a module is enabled is the host's.
    if (field.kind == DV_FIELD_VERSION || std::strcmp(field.name, "enabled") == 0) continue;
    std::string option = std::string("  --") + field.name;
    std::string range;
    switch (field.kind) {
      case DV_FIELD_NUMBER:
        option += " N";
        range = std::to_string(field.low) + " to " + std::to_string(field.high);
        break;
      case DV_FIELD_FLAG:
        option += " 0|1";
        range = "0 off, 1 on";
        break;
      case DV_FIELD_LIST:
        option += " N|ENTRY";
        for (ULONG e = 0; e < field.entryCount; ++e) {
          range += (e == 0 ? "" : ", ") + std::to_string(e) + " " + field.entries[e];
        }
        break;
      case DV_FIELD_VERSION:
        break;
    }
    // Pads to a column of 28 characters; a longer option still gets one space before its label.
    option.resize(std::max<size_t>(option.size() + 1, 28), ' ');
    text += option + labelOfField(field.name) + ": " + range + " (default " +
            std::to_string(field.defaultValue) + ")\n";
  }
  return text;
}

}  // namespace host
