// dormivue: runs, records and manages screen-saver modules.
#include "command_line.h"
#include "commands/commands.h"
#include "module_search.h"
#include "signals.h"

int main(int argc, char** argv) {
  // Before any thread starts, so that every thread inherits the blocked signals.
  host::blockStopSignals();
  const host::ParseResult parsed = host::parseCommandLine(argc, argv);
  if (!parsed.options) return parsed.exitCode;
  const host::Options& options = *parsed.options;
  host::StopSignalWatcher signals;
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
    case host::Command::none:
      break;
  }
  return 2;
}
