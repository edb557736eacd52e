// The settings record: loaded once per process, defaults written back when the
// stored record is missing or unfit.
#include <cstring>

#include "frame_internal.h"

namespace frame {

// The head is the record's first member, so the record's address is the head's.
SettingsHead& settingsHead() {
  return *static_cast<SettingsHead*>(moduleDefinition.record);
}

BOOL writeSettings() {
  return PrfWriteProfileData(HINI_USERPROFILE, moduleState.profileApplication,
                             moduleState.moduleTitle, moduleDefinition.record,
                             moduleDefinition.settings.recordSize);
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
  ULONG size = moduleDefinition.settings.recordSize;
  const BOOL read = PrfQueryProfileData(HINI_USERPROFILE, moduleState.profileApplication,
                                        moduleState.moduleTitle, moduleDefinition.record, &size);
  return read != 0 && size == moduleDefinition.settings.recordSize &&
         settingsHead().version == SETTINGS_VERSION;
}

void setDefaults() {
  auto* bytes = static_cast<unsigned char*>(moduleDefinition.record);
  const DvSettingsTable& table = moduleDefinition.settings;
  for (ULONG i = 0; i < table.fieldCount; ++i) {
    std::memcpy(bytes + table.fields[i].offset, &table.fields[i].defaultValue, 4);
  }
}

}  // namespace

void loadSettings() {
  if (moduleState.settingsLoaded) return;
  if (!loadTitle()) return;
  if (!readStoredRecord()) {
    setDefaults();
    writeSettings();
  }
  moduleState.settingsLoaded = true;
}

}  // namespace frame
