/*
 * Serves the settings window from the modules on the module path. The constructor loads each
 * module once to fill rows_ and paths_, which share one index. setEnabled() and configure() load
 * the row's module again for a single call, while a preview keeps its own until stopPreview().
 * Idle settings, the idle service and the full-screen run are passed on to other functions.
 */
#include "settings/saver_settings.h"

#include "dormivue/host/profile.h"
#include "module_descriptions.h"
#include "module_search.h"
#include "settings/child_program.h"
#include "settings/idle_service.h"
#include "signals.h"
#include "store_outcome.h"

namespace host {

SaverSettings::SaverSettings(HAB anchorBlock, std::string profileApp, std::string program)
    : anchorBlock_(anchorBlock), profileApp_(std::move(profileApp)), program_(std::move(program)) {
  findModules();
}

SaverSettings::~SaverSettings() {
  stopPreview();
}

// As `dormivue list` shows them: a record that could not be read says nothing about
// what the user chose, so its state stays unknown.
void SaverSettings::findModules() {
  for (const ModuleFile& file : findModuleFiles()) {
    ModuleRow row;
    row.name = file.name;
    row.description = moduleDescription(file.name);
    std::string error;
    auto module = SaverModule::load(file.path, anchorBlock_, profileApp_, error);
    // A module that cannot be loaded keeps its row, with the file name for a title and the reason
    // in problem.
    if (!module) {
      row.title = file.name;
      row.problem = error;
    } else {
      row.title = module->queryName();
      const std::optional<ULONG> enabled = module->queryEnabled();
      if (enabled && !dv::profileReadFailed(profileApp_, row.title)) row.enabled = *enabled != 0;
    }
    rows_.push_back(std::move(row));
    // Pushed in step with rows_, so the bounds check against rows_ covers paths_ as well.
    paths_.push_back(file.path);
  }
}

// The caller owns the module, which is unloaded when the pointer goes.
std::unique_ptr<SaverModule> SaverSettings::loadRow(size_t row, std::string& error) {
  if (row >= rows_.size()) {
    error = "no such module";
    return nullptr;
  }
  return SaverModule::load(paths_[row], anchorBlock_, profileApp_, error);
}

bool SaverSettings::setEnabled(size_t row, bool enabled, std::string& error) {
  auto module = loadRow(row, error);
  if (!module) return false;
  // Made before the module is called. resourceTitle() needs no SAVER_PROC call, so nothing is
  // written before the watch is there.
  const StoreWatch watch(profileApp_, module->resourceTitle());
  if (!module->setEnabled(enabled ? 1 : 0)) {
    error = watch.whyNotStored().value_or("the module refused");
    return false;
  }
  // Changed only after the module accepted the value, so a refusal leaves the row as it was.
  rows_[row].enabled = enabled;
  return true;
}

bool SaverSettings::startPreview(size_t row, int width, int height, std::string& error) {
  // The old preview must end first: assigning to preview_ would destroy it only after the new one
  // had set up the one screen. A bad row therefore ends a running preview too.
  stopPreview();
  if (row >= rows_.size()) {
    error = "no such module";
    return false;
  }
  preview_ = PreviewRun::start(paths_[row], anchorBlock_, profileApp_, width, height, error);
  return preview_ != nullptr;
}

void SaverSettings::stopPreview() {
  preview_.reset();
}

std::optional<dv::Picture> SaverSettings::previewLights() {
  return preview_ ? preview_->lights() : std::nullopt;
}

ULONG SaverSettings::configure(size_t row, dv::DialogPresenter& presenter, std::string& error) {
  auto module = loadRow(row, error);
  if (!module) return DID_ERROR;
  dv::setDialogPresenter(&presenter);
  const ULONG result = module->configure();
  // Taken out again so that no pointer to the caller's presenter outlives this call.
  dv::setDialogPresenter(nullptr);
  if (result == DID_ERROR) error = "the dialog could not be shown: " + dv::lastDialogError();
  // After OK the dialog may have changed the enabled flag, so the row is read back from the
  // module.
  if (result == 1) {
    const std::optional<ULONG> enabled = module->queryEnabled();
    if (enabled) rows_[row].enabled = *enabled != 0;
  }
  return result;
}

std::optional<IdleSettings> SaverSettings::idleSettings(std::string& problem) {
  return readIdleSettings(profileApp_, problem);
}

bool SaverSettings::storeIdleSettings(const IdleSettings& settings, std::string& error) {
  // Qualified, because the plain name would find this member function itself.
  return host::storeIdleSettings(profileApp_, settings, error);
}

ServiceState SaverSettings::idleService() {
  return queryIdleService();
}

bool SaverSettings::setIdleService(bool enabled, std::string& error) {
  return host::setIdleService(enabled, error);
}

pid_t SaverSettings::startFullScreen(size_t row, std::string& error) {
  if (row >= rows_.size()) {
    error = "no such module";
    return -1;
  }
  // Passes the file's path, so the child needs no search by name or title.
  return startChild({program_, "run", "--profile-app", profileApp_, paths_[row]}, error);
}

bool SaverSettings::stopRequested() const {
  return stopSignalReceived();
}

}  // namespace host
