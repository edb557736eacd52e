// "Boxmover": a small saver module for the host's tests. It speaks the saver
// protocol as the real modules do, stores a 16-byte settings record, and moves a
// box of changing colour over the desktop on a drawing thread. With
// BOXMOVER_FAIL_START=1 in the environment, SAVER_START fails.
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "dormivue/platform.h"
#include "dormivue/saver_protocol.h"

namespace {

constexpr char title[] = "Boxmover";
constexpr LONG boxSide = 24;
constexpr ULONG stepMillis = 20;

struct Settings {
  ULONG version = MODULESOURCE_VERSION_VALUE;
  LONG enabled = 1;
  LONG speed = 4;
  LONG step = 7;
};

HMODULE ownModule = 0;
Settings settings;
bool settingsLoaded = false;
HAB anchorBlock = 0;
HWND saverWindow = 0;
HPS presentationSpace = 0;
TID drawingThread = 0;
LONG screenWidth = 0;
LONG screenHeight = 0;
std::atomic<bool> stopRequested{false};

void loadSettings(PCSZ app) {
  if (settingsLoaded) return;
  ULONG size = sizeof settings;
  if (!PrfQueryProfileData(HINI_USERPROFILE, app, title, &settings, &size) ||
      size != sizeof settings || settings.version != MODULESOURCE_VERSION_VALUE) {
    settings = Settings{};
    PrfWriteProfileData(HINI_USERPROFILE, app, title, &settings, sizeof settings);
  }
  settingsLoaded = true;
}

void drawBox(LONG x, LONG y, LONG colour) {
  const RECTL box{x, y, x + boxSide, y + boxSide};
  WinFillRect(presentationSpace, &box, colour);
}

void bounce(LONG& position, LONG& velocity, LONG limit) {
  position += velocity;
  if (position < 0 || position > limit - boxSide) {
    velocity = -velocity;
    position += 2 * velocity;
  }
}

void drawingLoop(ULONG) {
  std::srand(WinGetCurrentTime(anchorBlock));
  LONG x = std::rand() % (screenWidth - boxSide);
  LONG y = std::rand() % (screenHeight - boxSide);
  LONG dx = settings.step;
  LONG dy = settings.step / 2 + 1;
  while (!stopRequested.load(std::memory_order_relaxed)) {
    drawBox(x, y, CLR_BLACK);
    bounce(x, dx, screenWidth);
    bounce(y, dy, screenHeight);
    drawBox(x, y, 1 + std::rand() % 15);
    DosSleep(stepMillis);
  }
}

MRESULT windowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_CREATE:
      presentationSpace = WinGetPS(hwnd);
      stopRequested = false;
      DosCreateThread(&drawingThread, drawingLoop, 0, STACK_SPARSE, 32000);
      return nullptr;
    case WM_DESTROY:
      WinReleasePS(presentationSpace);
      presentationSpace = 0;
      return nullptr;
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

SAVERRESULT start() {
  if (const char* fail = std::getenv("BOXMOVER_FAIL_START"); fail && std::strcmp(fail, "1") == 0) {
    return 0;
  }
  screenWidth = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
  screenHeight = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
  WinRegisterClass(anchorBlock, title, windowProc, 0, 0);
  saverWindow = WinCreateWindow(HWND_DESKTOP, title, "", WS_VISIBLE, 0, 0, screenWidth,
                                screenHeight, HWND_DESKTOP, HWND_TOP, 0, nullptr, nullptr);
  return saverWindow;
}

SAVERRESULT stop() {
  stopRequested = true;
  if (drawingThread != 0) DosWaitThread(&drawingThread, DCWW_WAIT);
  drawingThread = 0;
  if (saverWindow == 0) return 0;
  const BOOL destroyed = WinDestroyWindow(saverWindow);
  saverWindow = 0;
  return destroyed;
}

ULONG initRoutine(HMODULE module, ULONG flag) {
  if (flag == 0) ownModule = module;
  return flag <= 1 ? 1 : 0;
}

}  // namespace

extern "C" {
DV_API ULONG MODULESOURCE_VERSION = MODULESOURCE_VERSION_VALUE;

DV_API SAVERRESULT SAVER_PROC(ULONG functionCode, HAB hab, HWND, PCSZ profileApplication,
                              PVOID data) {
  anchorBlock = hab;
  loadSettings(profileApplication);
  switch (functionCode) {
    case SAVER_START:
      return start();
    case SAVER_STOP:
      return stop();
    case SAVER_QUERY_NAME:
      std::memcpy(data, title, sizeof title);
      return reinterpret_cast<SAVERRESULT>(data);
    case SAVER_QUERY_ENABLED:
      *static_cast<ULONG*>(data) = static_cast<ULONG>(settings.enabled);
      return 4;
    case SAVER_SET_ENABLED:
      settings.enabled = static_cast<LONG>(*static_cast<ULONG*>(data));
      return PrfWriteProfileData(HINI_USERPROFILE, profileApplication, title, &settings,
                                 sizeof settings);
    default:
      return WinAlarm(HWND_DESKTOP, WA_ERROR);
  }
}
}

namespace {

const DvExport exports[] = {
    {MODULESOURCE_VERSION_ORDINAL, "MODULESOURCE_VERSION", &MODULESOURCE_VERSION},
    {SAVER_PROC_ORDINAL, "SAVER_PROC", reinterpret_cast<void*>(&SAVER_PROC)},
};
const DvString strings[] = {{1, title}};
const DvModuleDescriptor descriptor{exports, 2,       strings, 1,           nullptr,
                                    0,       nullptr, 0,       initRoutine, nullptr};

__attribute__((constructor)) void registerModule() {
  DvRegisterModule(&descriptor);
}

}  // namespace
