// The init routine, and the descriptor that tells the platform what this library
// exports and carries.
#include <iterator>

#include "frame_internal.h"

namespace frame {

ULONG initRoutine(HMODULE module, ULONG flag) {
  switch (flag) {
    case 0:
      moduleState.moduleHandle = module;
      return 1;
    case 1:
      // Nothing is released here: the host stops the saver before it lets go.
      return 1;
    default:
      return 0;
  }
}

namespace {

// The slider's five steps, 0 "slow" to 4 "fast".
constexpr DvSliderData speedSlider[] = {{IDC_SPEED, 5, 0, 0, 0}};

DvExport exports[2];
DvString title;
DvIcon icon;
DvDialog dialog;
DvModuleDescriptor descriptor;

// The module's resources, as its definition names them: one of each, or no icon or
// dialog where it names none.
void describeResources() {
  title = {IDS_TITLE, moduleDefinition.title};
  descriptor.strings = &title;
  descriptor.stringCount = 1;
  const auto& images = moduleDefinition.icon;
  icon = {IDI_MODULE, images.data(), static_cast<ULONG>(images.size())};
  descriptor.icons = &icon;
  descriptor.iconCount = images.empty() ? 0 : 1;
  const auto& items = moduleDefinition.dialog;
  dialog = {IDD_CONFIGURATION, items.data(), static_cast<ULONG>(items.size()), speedSlider,
            std::size(speedSlider)};
  descriptor.dialogs = &dialog;
  descriptor.dialogCount = items.empty() ? 0 : 1;
}

// Filled here rather than by static initialisers, whose order against load-time
// constructors is not fixed; the definition itself is constant-initialised.
__attribute__((constructor)) void registerModule() {
  exports[0] = {MODULESOURCE_VERSION_ORDINAL, "MODULESOURCE_VERSION",
                const_cast<ULONG*>(&MODULESOURCE_VERSION)};
  exports[1] = {SAVER_PROC_ORDINAL, "SAVER_PROC", reinterpret_cast<void*>(&SAVER_PROC)};
  descriptor.exports = exports;
  descriptor.exportCount = 2;
  describeResources();
  descriptor.init = initRoutine;
  descriptor.settings = &moduleDefinition.settings;
  DvRegisterModule(&descriptor);
}

}  // namespace
}  // namespace frame
