// The module's two exports: the saver entry point and the version word.
#include <cstring>

#include "frame_internal.h"

DV_EXTERN_C const ULONG MODULESOURCE_VERSION = MODULESOURCE_VERSION_VALUE;

namespace frame {
namespace {

// Until the title has been loaded the record holds zeros, which no dialog or drawing
// thread may work with, and there is no key to write under.

SAVERRESULT configure(HWND ownerWindow) {
  if (!moduleState.settingsLoaded || moduleDefinition.dialog.empty()) return DID_ERROR;
  return WinDlgBox(HWND_DESKTOP, ownerWindow, configDialogProc, moduleState.moduleHandle,
                   IDD_CONFIGURATION, const_cast<char*>(moduleState.profileApplication));
}

SAVERRESULT start(PVOID data) {
  if (!moduleState.settingsLoaded) return 0;
  // A second start while one runs would lose the first one's threads.
  if (saverRunning()) return frameState.saverWindow;
  const ULONG pacingWord = data != nullptr ? *static_cast<const ULONG*>(data) : 0;
  return startSaver(pacingWord);
}

SAVERRESULT queryName(PVOID data) {
  if (data != nullptr) {
    const size_t length = strnlen(moduleState.moduleTitle, sizeof moduleState.moduleTitle - 1);
    std::memcpy(data, moduleState.moduleTitle, length + 1);
  }
  return reinterpret_cast<SAVERRESULT>(data);
}

SAVERRESULT queryEnabled(PVOID data) {
  if (data != nullptr) *static_cast<LONG*>(data) = settingsHead().enabled;
  return SAVER_QUERY_ENABLED_RESULT;
}

SAVERRESULT setEnabled(PVOID data) {
  if (!moduleState.settingsLoaded || data == nullptr) return FALSE;
  writeShared(settingsHead().enabled, *static_cast<const LONG*>(data));
  return writeSettings();
}

void recordCaller(HAB anchorBlock, PCSZ profileApplication) {
  // A running drawing thread reads the anchor block; an unchanged value is not rewritten.
  if (moduleState.anchorBlock != anchorBlock) writeShared(moduleState.anchorBlock, anchorBlock);
  moduleState.profileApplication = profileApplication;
}

}  // namespace
}  // namespace frame

DV_EXTERN_C SAVERRESULT SAVER_PROC(ULONG functionCode, HAB anchorBlock, HWND ownerWindow,
                                   PCSZ profileApplication, PVOID data) {
  using namespace frame;
  recordCaller(anchorBlock, profileApplication);
  loadSettings();
  switch (functionCode) {
    case SAVER_CONFIGURE:
      return configure(ownerWindow);
    case SAVER_START:
      return start(data);
    case SAVER_STOP:
      return stopSaver();
    case SAVER_QUERY_NAME:
      return queryName(data);
    case SAVER_QUERY_ENABLED:
      return queryEnabled(data);
    case SAVER_SET_ENABLED:
      return setEnabled(data);
    default:
      return WinAlarm(HWND_DESKTOP, WA_ERROR);
  }
}
