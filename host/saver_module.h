// One loaded saver module, driven through its SAVER_PROC. The owner's thread makes
// every call; a started module is always stopped before it is freed.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "dormivue/module.h"
#include "dormivue/platform.h"
#include "dormivue/saver_protocol.h"

namespace host {

class SaverModule {
 public:
  // `name` is a module name on the module path or a module file's path.
  static std::unique_ptr<SaverModule> load(const std::string& name, HAB anchorBlock,
                                           const std::string& profileApp, std::string& error);
  // As load, and a module's title (case-insensitive, "caromel" for bounce) names it too.
  static std::unique_ptr<SaverModule> loadByNameOrTitle(const std::string& name, HAB anchorBlock,
                                                        const std::string& profileApp,
                                                        std::string& error);
  ~SaverModule();
  SaverModule(const SaverModule&) = delete;
  SaverModule& operator=(const SaverModule&) = delete;

  const std::string& name() const { return name_; }
  // The application name its records are stored under.
  const std::string& profileApp() const { return profileApp_; }
  std::string fileName() const;

  // From the module's resources, without a SAVER_PROC call (which would write a
  // record that is missing): its title string and its settings table.
  std::string resourceTitle() const;
  const DvSettingsTable* settingsTable() const;
  // The configuration dialog's template (IDD_CONFIGURATION); null when it has none.
  const DvDialog* configurationDialog() const;
  // SAVER_CONFIGURE: 1 after OK, 0 after Cancel, DID_ERROR when it cannot be shown.
  ULONG configure();

  std::string queryName();
  std::optional<ULONG> queryEnabled();
  bool setEnabled(ULONG enabled);
  // The saver window's handle; 0 when the module could not start. Either way the
  // module counts as started until stop().
  HWND start(ULONG pacing);
  // Stops a started module; does nothing otherwise.
  void stop();
  bool running() const { return running_; }

 private:
  SaverModule(std::string name, HMODULE module, PFNSAVERPROC proc, HAB anchorBlock,
              std::string profileApp);
  SAVERRESULT call(ULONG functionCode, PVOID data);

  std::string name_;
  HMODULE module_;
  PFNSAVERPROC proc_;
  HAB anchorBlock_;
  std::string profileApp_;
  bool running_ = false;
};

}  // namespace host
