// dormivue: runs, records and manages screen-saver modules.
#include <malloc.h>

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "command_line.h"
#include "commands/commands.h"
#include "commands/run.h"
#include "display/sdl_video.h"
#include "dormivue/host_services.h"
#include "exit_codes.h"
#include "module_search.h"
#include "nice_value.h"
#include "program_name.h"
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
    case host::Command::xscreensaverOptions:
      return host::printXscreensaverOptions(options);
    case host::Command::none:
      break;
  }
  return host::exitUsage;
}

// What the platform meets on the way (a damaged profile, say) reaches the user as the
// host's own messages do.
void showPlatformMessages() {
  dv::setMessageSink(
      [](const std::string& message) { std::fprintf(stderr, "dormivue: %s\n", message.c_str()); });
}

}  // namespace

int main(int argc, char** argv) {
  // Screens and pictures are large: each goes back to the system when freed. glibc's
  // sliding threshold would otherwise keep a freed one in the heap for the next.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  // Before any thread starts, so that every thread inherits the blocked signals.
  host::blockStopSignals();
  std::vector<std::string> args =
      host::commandLineForProgramName(host::spellHackOptions(argc, argv));
  std::vector<char*> argp;
  for (std::string& arg : args) argp.push_back(arg.data());
  const host::ParseResult parsed =
      host::parseCommandLine(static_cast<int>(argp.size()), argp.data());
  if (!parsed.options) return parsed.exitCode;
  // Before the signal thread, so that every thread of the run shares it.
  if (parsed.options->command == host::Command::run) {
    std::string error;
    if (!host::niceAtLeast(parsed.options->run.nice, error)) {
      std::fprintf(stderr, "dormivue: %s\n", error.c_str());
    }
  }
  host::StopSignalWatcher signals(host::display::wakePresentationLoop);
  host::setUpModuleSearch();
  showPlatformMessages();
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
