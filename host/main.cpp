// dormivue: runs, records and manages screen-saver modules.
#include "command_line.h"
#include "commands/commands.h"
#include "commands/run.h"
#include "display/sdl_video.h"
#include "module_search.h"
#include "signals.h"

#include <string>
#include <vector>

int main(int argc, char** argv) {
  // Before any thread starts, so that every thread inherits the blocked signals.
  host::blockStopSignals();
  std::vector<std::string> args = host::spellHackOptions(argc, argv);
  std::vector<char*> argp;
  for (std::string& arg : args) argp.push_back(arg.data());
  const host::ParseResult parsed = host::parseCommandLine(argc, argp.data());
  if (!parsed.options) return parsed.exitCode;
  const host::Options& options = *parsed.options;
  host::StopSignalWatcher signals(host::display::wakePresentationLoop);
  host::setUpModuleSearch();
  switch (options.command) {
    case host::Command::list:
      return host::listModules(options);
    case host::Command::enable:
      return host::setModuleEnabled(options, true);
    case host::Command::disable:
      return host::setModuleEnabled(options, false);
    case host::Command::profile:
      return host::showProfile(options);
    case host::Command::record:
      return host::recordModule(options);
    case host::Command::run:
      return host::runCommand(options);
    case host::Command::none:
      break;
  }
  return 2;
}
