/*
 * Prints to standard output two texts made from a module's settings table: its XScreenSaver
 * options, with an optional description from a file, and the help on its settings fields. Both
 * paths open the named module through a platform session and format its table. The session is
 * declared before the module, so the module is destroyed first.
 */
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "commands/commands.h"
#include "commands/named_module.h"
#include "exit_codes.h"
#include "platform_session.h"
#include "program_name.h"
#include "saver_module.h"
#include "xscreensaver_options.h"

namespace host {
namespace {

// The option file declares ISO-8859-1: its text stays plain ASCII.
bool readDescription(const std::string& path, std::string& text, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream read;
  read << in.rdbuf();
  // An empty file sets the fail bit on the string stream, not on the file stream, so it passes as
  // an empty description.
  if (!in || in.bad()) {
    error = "cannot read the description " + path;
    return false;
  }
  text = read.str();
  // Tabs and carriage returns fail too, so a file with CRLF line ends is refused.
  const bool plain = std::all_of(text.begin(), text.end(),
                                 [](char c) { return c == '\n' || (c >= ' ' && c <= '~'); });
  if (!plain) {
    error = "the description " + path + " holds more than plain ASCII text and line ends";
    return false;
  }
  return true;
}

}  // namespace

int printXscreensaverOptions(const Options& options) {
  std::string error;
  std::string description;
  if (!options.descriptionFile.empty() &&
      !readDescription(options.descriptionFile, description, error)) {
    return reportFailure(error);
  }
  PlatformSession session;
  auto module = openNamedModule(session, options, error);
  if (!module) return reportFailure(error);
  const DvSettingsTable* table = module->settingsTable();
  if (table == nullptr) return reportFailure(module->name() + " keeps no settings");
  // Only the last extension goes: a file a.b.dll gives the prefix followed by a.b.
  const std::string program =
      moduleProgramPrefix + std::filesystem::path(module->fileName()).stem().string();
  std::fputs(xscreensaverOptions(program, module->resourceTitle(), *table, description).c_str(),
             stdout);
  return exitSuccess;
}

int printModuleProgramFields(const std::string& module) {
  Options options;
  options.module = module;
  std::string error;
  PlatformSession session;
  auto loaded = openNamedModule(session, options, error);
  if (!loaded) return reportFailure(error);
  const DvSettingsTable* table = loaded->settingsTable();
  // No table means no fields to explain, which is a success here but a failure in
  // printXscreensaverOptions.
  if (table == nullptr) return exitSuccess;
  std::fputs(("\n" + settingsFieldsHelp(loaded->resourceTitle(), *table)).c_str(), stdout);
  return exitSuccess;
}

}  // namespace host
