// `dormivue settings`: the settings window, from the GTK plugin; the modules, their
// previews and the idle settings are the host's, through SaverSettings.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "commands/commands.h"
#include "dialogs/gtk_plugin_loader.h"
#include "dormivue/host/clock.h"
#include "dormivue/host/lights.h"
#include "platform_session.h"
#include "settings/saver_settings.h"
#include "signals.h"

namespace host {
namespace {

// The full-screen preview runs this same program.
std::string thisProgram() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? "dormivue" : self.string();
}

}  // namespace

int showSettings(const Options& options) {
  std::string error;
  // The previews run on the real clock, as a saver does; the switch needs this thread
  // to be the only platform thread, before the session opens.
  if (!dv::setClockMode(dv::ClockMode::real)) {
    return reportFailure("cannot switch the platform to the real clock");
  }
  const RunSettingsWindowFn runWindow = findSettingsWindow(error);
  if (runWindow == nullptr)
    return reportFailure("the settings window cannot be loaded (" + error + ")");
  PlatformSession session;
  if (!session.open(error)) return reportFailure(error);
  dv::setKeyboardBackend(nullptr);
  {
    SaverSettings settings(session.anchorBlock(), options.profileApp, thisProgram());
    if (!runWindow(&settings, &error)) {
      return reportFailure("no display for the settings window (" + error + ")");
    }
  }
  return stopSignalReceived() ? exitSignalBase + stopSignalNumber() : exitSuccess;
}

}  // namespace host
