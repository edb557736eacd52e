// The init routine, and the descriptor that tells the platform what this library
// exports and carries.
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

DvExport exports[2];
DvModuleDescriptor descriptor;

// Filled here rather than by static initialisers, whose order against load-time
// constructors is not fixed.
__attribute__((constructor)) void registerModule() {
  exports[0] = {MODULESOURCE_VERSION_ORDINAL, "MODULESOURCE_VERSION",
                const_cast<ULONG*>(&MODULESOURCE_VERSION)};
  exports[1] = {SAVER_PROC_ORDINAL, "SAVER_PROC", reinterpret_cast<void*>(&SAVER_PROC)};
  descriptor.exports = exports;
  descriptor.exportCount = 2;
  descriptor.strings = moduleDefinition.strings;
  descriptor.stringCount = moduleDefinition.stringCount;
  descriptor.dialogs = moduleDefinition.dialogs;
  descriptor.dialogCount = moduleDefinition.dialogCount;
  descriptor.icons = moduleDefinition.icons;
  descriptor.iconCount = moduleDefinition.iconCount;
  descriptor.init = initRoutine;
  descriptor.settings = moduleDefinition.settings;
  DvRegisterModule(&descriptor);
}

}  // namespace
}  // namespace frame
