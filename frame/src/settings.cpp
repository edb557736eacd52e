// The settings record: loaded once per process, defaults written back when the
// stored record is missing or unfit.
#include <cstring>

#include "frame_internal.h"

namespace frame {

SettingsHead& settingsHead() {
  return *static_cast<SettingsHead*>(moduleDefinition.record);
}

BOOL writeSettings() {
  return PrfWriteProfileData(HINI_USERPROFILE, moduleState.profileApplication,
                             moduleState.moduleTitle, moduleDefinition.record,
                             moduleDefinition.recordSize);
}

namespace {

bool loadTitle() {
  if (WinLoadString(moduleState.anchorBlock, moduleState.moduleHandle, IDS_TITLE,
                    static_cast<LONG>(sizeof moduleState.moduleTitle),
                    moduleState.moduleTitle) != 0) {
    return true;
  }
  moduleState.moduleTitle[0] = '\0';
  return false;
}

bool readStoredRecord() {
  ULONG size = moduleDefinition.recordSize;
  const BOOL read = PrfQueryProfileData(HINI_USERPROFILE, moduleState.profileApplication,
                                        moduleState.moduleTitle, moduleDefinition.record, &size);
  return read != 0 && size == moduleDefinition.recordSize &&
         settingsHead().version == SETTINGS_VERSION;
}

}  // namespace

void loadSettings() {
  if (moduleState.settingsLoaded) return;
  if (!loadTitle()) return;
  if (!readStoredRecord()) {
    std::memcpy(moduleDefinition.record, moduleDefinition.defaults, moduleDefinition.recordSize);
    writeSettings();
  }
  moduleState.settingsLoaded = true;
}

}  // namespace frame
