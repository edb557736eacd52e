// What the settings window asks of the host: the modules, their enabled state, a
// preview run, their dialogs, the idle settings and the idle service. The window (in
// the GTK plugin) shows; the host (without GTK) does. Every call comes from the
// window's thread, which is the host thread of the platform session.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "dormivue/dialog_presenter.h"
#include "dormivue/host/picture.h"
#include "idle_settings.h"

namespace host {

struct ModuleRow {
  std::string name;  // the module file's name, as `dormivue list` shows it
  std::string title;
  std::string description;
  std::string problem;          // not empty: the module cannot be loaded, and why
  std::optional<bool> enabled;  // none: not loadable, or its record could not be read
};

struct ServiceState {
  enum class Kind { enabled, disabled, unavailable } kind = Kind::unavailable;
  std::string reason;  // for unavailable: one line that says why
};

class SettingsBackend {
 public:
  virtual ~SettingsBackend() = default;

  virtual const std::vector<ModuleRow>& modules() const = 0;
  // SAVER_SET_ENABLED through the module; false with the reason when nothing was stored.
  virtual bool setEnabled(size_t row, bool enabled, std::string& error) = 0;

  // Stops the preview that runs (SAVER_STOP, the module unloaded), then starts the
  // row's module on a screen of width x height pels, with the simulated lights.
  virtual bool startPreview(size_t row, int width, int height, std::string& error) = 0;
  virtual void stopPreview() = 0;
  virtual bool previewRunning() const = 0;
  // The strip of simulated lights once the previewed module has set them; none before.
  virtual std::optional<dv::Picture> previewLights() = 0;

  // The row's own dialog through `presenter` (SAVER_CONFIGURE): 1 after OK, 0 after
  // Cancel, DID_ERROR with the reason when it could not be shown.
  virtual ULONG configure(size_t row, dv::DialogPresenter& presenter, std::string& error) = 0;

  virtual std::optional<IdleSettings> idleSettings(std::string& problem) = 0;
  virtual bool storeIdleSettings(const IdleSettings& settings, std::string& error) = 0;
  virtual ServiceState idleService() = 0;
  // systemctl --user enable or disable; false with what it said when it failed.
  virtual bool setIdleService(bool enabled, std::string& error) = 0;

  // `dormivue run MODULE` as a child; the window waits for it. -1 with the reason
  // when it could not be started.
  virtual pid_t startFullScreen(size_t row, std::string& error) = 0;

  // A stop signal has arrived: the window closes.
  virtual bool stopRequested() const = 0;
};

}  // namespace host
