// The frame's own cross-file interface; modules see only frame/frame.h.
#pragma once

#include "frame/frame.h"
#include "frame/module_definition.h"

DV_BEGIN_C
DV_API extern const ULONG MODULESOURCE_VERSION;
DV_API SAVERRESULT SAVER_PROC(ULONG functionCode, HAB anchorBlock, HWND ownerWindow,
                              PCSZ profileApplication, PVOID data);
DV_END_C

namespace frame {

// Per-process initialisation and termination (flag 0 attach, 1 detach).
ULONG initRoutine(HMODULE module, ULONG flag);

// Loads the title and the settings record once per process.
void loadSettings();
// The whole record to the profile, under the current call's application name.
BOOL writeSettings();
SettingsHead& settingsHead();

// SAVER_START and SAVER_STOP; the caller has checked that the settings are loaded.
HWND startSaver(ULONG pacingWord);
SAVERRESULT stopSaver();
bool saverRunning();
MRESULT saverWindowProc(HWND window, ULONG message, MPARAM mp1, MPARAM mp2);

void pacingLoop(ULONG);

// The configuration dialog's procedure, run by SAVER_CONFIGURE.
MRESULT configDialogProc(HWND dialog, ULONG message, MPARAM mp1, MPARAM mp2);

}  // namespace frame
