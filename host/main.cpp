// dormivue: runs, records and manages screen-saver modules.
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "command_line.h"
#include "commands/commands.h"
#include "commands/idle.h"
#include "commands/run.h"
#include "dialogs/gtk_plugin_loader.h"
#include "display/wake_up.h"
#include "dormivue/host/profile.h"
#include "exit_codes.h"
#include "idle/idle_loop.h"
#include "module_search.h"
#include "nice_value.h"
#include "output_file.h"
#include "platform_messages.h"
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
    case host::Command::configure:
      return host::configureModule(options);
    case host::Command::settings:
      return host::showSettings(options);
    case host::Command::leds:
      return host::keyboardLightsCommand(options);
    case host::Command::idle:
      return host::idleCommand(options);
    case host::Command::xscreensaverOptions:
      return host::printXscreensaverOptions(options);
    case host::Command::none:
      break;
  }
  return host::exitUsage;
}

// A launcher may leave 0, 1 or 2 closed; the next file opened would then take one of
// them, and our own messages would be written into it.
void openMissingStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened != fd && opened >= 0) close(opened);
  }
}

// Output that could not be written (a full disk, a closed pipe) must not end in success.
int checkStandardOutput(int exitCode) {
  if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0 && close(STDOUT_FILENO) == 0) {
    return exitCode;
  }
  const int reason = errno != 0 ? errno : EIO;
  std::fprintf(stderr, "dormivue: cannot write the output: %s\n", std::strerror(reason));
  return exitCode != host::exitSuccess ? exitCode : host::exitFailure;
}

// A write that the system refuses must fail as a write, so that the command says so:
// by default a closed pipe (SIGPIPE) or the file size limit (SIGXFSZ) would end the
// process without a word and leave its temporary files behind.
void ignoreWriteSignals() {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

// Caught here so that the stack unwinds: on the way, the commands stop the module
// and put the keyboard lights back (an exception that nobody catches may skip that).
int runCaught(const host::Options& options) {
  try {
    return checkStandardOutput(dispatch(options));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "dormivue: internal error: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "dormivue: internal error\n");
  }
  return host::exitInternalError;
}

}  // namespace

int main(int argc, char** argv) {
  openMissingStandardDescriptors();
  // Screens and pictures are large: each goes back to the system when freed. glibc's
  // sliding threshold would otherwise keep a freed one in the heap for the next.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  ignoreWriteSignals();
  // Before any thread starts, so that every thread inherits the blocked signals and
  // the mask is read while nothing else creates files.
  host::blockStopSignals();
  host::rememberFileMask();
  std::vector<std::string> args =
      host::commandLineForProgramName(host::spellHackOptions(argc, argv));
  std::vector<char*> argp;
  for (std::string& arg : args) argp.push_back(arg.data());
  const host::ParseResult parsed =
      host::parseCommandLine(static_cast<int>(argp.size()), argp.data());
  if (!parsed.options) {
    // Help was asked for (errors give another status).
    const std::string module = host::moduleOfProgram(args.front());
    if (parsed.exitCode == host::exitSuccess && !module.empty()) {
      host::setUpModuleSearch();
      host::showPlatformMessages();
      return checkStandardOutput(host::printModuleProgramFields(module));
    }
    return checkStandardOutput(parsed.exitCode);
  }
  // Before the signal thread, so that every thread of the run shares it.
  if (parsed.options->command == host::Command::run) {
    std::string error;
    if (!host::niceAtLeast(parsed.options->run.nice, error)) {
      std::fprintf(stderr, "dormivue: %s\n", error.c_str());
    }
  }
  std::string error;
  const auto signals = host::StopSignalWatcher::start(
      [] {
        dv::cancelProfileWaits();
        host::display::wakePresentationLoop();
        host::idle::wakeIdleLoop();
        host::stopGtkDialogs();
      },
      error);
  if (!signals) {
    std::fprintf(stderr, "dormivue: %s\n", error.c_str());
    return host::exitFailure;
  }
  host::setUpModuleSearch();
  // What the platform meets on the way (a damaged profile, say) reaches the user as
  // the host's own messages do.
  host::showPlatformMessages();
  const int code = runCaught(*parsed.options);
  signals->stop();
  // A command that a stop signal cut short ends by it, unless it gave its own status
  // for it (record's).
  if (host::stopSignalReceived() && code != host::exitSignalBase + host::stopSignalNumber()) {
    host::endBySignal(host::stopSignalNumber());
  }
  return code;
}
