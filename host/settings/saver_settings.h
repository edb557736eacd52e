// The host's side of the settings window: the modules found on the module path and
// what the window does with them, without GTK.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dialogs/settings_backend.h"
#include "dormivue/platform.h"
#include "settings/preview_run.h"

namespace host {

class SaverSettings : public SettingsBackend {
 public:
  // `program` is the dormivue program that the full-screen preview runs. The platform
  // session of `anchorBlock` must outlive this.
  SaverSettings(HAB anchorBlock, std::string profileApp, std::string program);
  ~SaverSettings() override;

  const std::vector<ModuleRow>& modules() const override { return rows_; }
  bool setEnabled(size_t row, bool enabled, std::string& error) override;
  bool startPreview(size_t row, int width, int height, std::string& error) override;
  void stopPreview() override;
  bool previewRunning() const override { return preview_ != nullptr; }
  std::optional<dv::Picture> previewLights() override;
  ULONG configure(size_t row, dv::DialogPresenter& presenter, std::string& error) override;
  std::optional<IdleSettings> idleSettings(std::string& problem) override;
  bool storeIdleSettings(const IdleSettings& settings, std::string& error) override;
  ServiceState idleService() override;
  bool setIdleService(bool enabled, std::string& error) override;
  pid_t startFullScreen(size_t row, std::string& error) override;
  bool stopRequested() const override;

 private:
  void findModules();
  std::unique_ptr<SaverModule> loadRow(size_t row, std::string& error);

  HAB anchorBlock_;
  std::string profileApp_;
  std::string program_;
  std::vector<ModuleRow> rows_;
  std::vector<std::string> paths_;  // each row's module file
  std::unique_ptr<PreviewRun> preview_;
};

}  // namespace host
