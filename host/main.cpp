// dormivue: runs, records and manages screen-saver modules.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "command_line.h"
#include "commands/commands.h"
#include "commands/run.h"
#include "display/sdl_video.h"
#include "exit_codes.h"
#include "module_search.h"
#include "signals.h"

namespace {

int dispatch(const host::Options& options) {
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
    case host::Command::leds:
      return host::keyboardLightsCommand(options);
    case host::Command::none:
      break;
  }
  return host::exitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  // Before any thread starts, so that every thread inherits the blocked signals.
  host::blockStopSignals();
  std::vector<std::string> args = host::spellHackOptions(argc, argv);
  std::vector<char*> argp;
  for (std::string& arg : args) argp.push_back(arg.data());
  const host::ParseResult parsed = host::parseCommandLine(argc, argp.data());
  if (!parsed.options) return parsed.exitCode;
  host::StopSignalWatcher signals(host::display::wakePresentationLoop);
  host::setUpModuleSearch();
  // Caught here so that the stack unwinds: on the way, the commands stop the module
  // and put the keyboard lights back (an exception that nobody catches may skip that).
  try {
    return dispatch(*parsed.options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "dormivue: internal error: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "dormivue: internal error\n");
  }
  return host::exitInternalError;
}
