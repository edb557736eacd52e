// "Boxmover": a small saver module for the host's tests. It speaks the saver
// protocol as the real modules do, stores a 16-byte settings record, and moves a
// box of changing colour over the desktop on a drawing thread. With
// BOXMOVER_FAIL_START=1 in the environment, SAVER_START fails; with BOXMOVER_VERSION=N
// it exports N as its version word. With BOXMOVER_BURST=1
// the box moves every millisecond for a while and is wiped; after a pause one white
// mark appears in the middle of the screen and nothing changes again.
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "dormivue/platform.h"
#include "dormivue/saver_protocol.h"

// Ties the entry point SAVER_PROC to a window whose creation starts a drawing thread. SAVER_PROC
// notes the anchor block and loads the settings ahead of every request, so start() and the thread
// find both ready. Start and stop share the window, thread and presentation space through
// file-level variables, and stopRequested is the signal the thread watches. The version word is
// declared here, ahead of its definition, because initRoutine may overwrite it.
extern "C" DV_API ULONG MODULESOURCE_VERSION;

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
  // The profile is read on the first request alone. From then on the copy in memory counts, and
  // SAVER_SET_ENABLED changes that copy before writing it.
  if (settingsLoaded) return;
  ULONG size = sizeof settings;
  // size goes in as the buffer's capacity and comes back as the length read, so a short record is
  // caught as well as a missing one or one of another version. A rejected record may already have
  // overwritten settings, hence the fresh defaults.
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
  // Turning back undoes the step and takes one the other way. With limit 800 the last valid
  // position is 776: from 772 at velocity 7 the box reaches 779, the velocity becomes -7 and the
  // position 765.
  if (position < 0 || position > limit - boxSide) {
    velocity = -velocity;
    position += 2 * velocity;
  }
}

bool stopping() {
  // Relaxed order is enough, as the flag publishes no other data; stop() joins the thread before
  // it touches what the thread uses.
  return stopRequested.load(std::memory_order_relaxed);
}

struct Box {
  LONG x, y, dx, dy;
};

Box firstBox() {
  std::srand(WinGetCurrentTime(anchorBlock));
  // Both screen sides must exceed boxSide for the remainders to make sense. On a screen 800 wide,
  // x starts between 0 and 775; a step of 7 gives dx 7 and dy 4.
  return Box{std::rand() % (screenWidth - boxSide), std::rand() % (screenHeight - boxSide),
             settings.step, settings.step / 2 + 1};
}

void moveBox(Box& box) {
  // The old place must be wiped before bounce() changes the coordinates, or the box would leave a
  // trail.
  drawBox(box.x, box.y, CLR_BLACK);
  bounce(box.x, box.dx, screenWidth);
  bounce(box.y, box.dy, screenHeight);
  drawBox(box.x, box.y, 1 + std::rand() % 15);
}

void sleepUnlessStopped(ULONG milliseconds) {
  // Sleeping in slices of 10 ms lets a stop request cut the pause short instead of waiting it out.
  for (ULONG slept = 0; slept < milliseconds && !stopping(); slept += 10) DosSleep(10);
}

void burstThenMark() {
  constexpr int burstSteps = 300;
  constexpr LONG markSide = 40;
  Box box = firstBox();
  for (int step = 0; step < burstSteps && !stopping(); ++step) {
    moveBox(box);
    DosSleep(1);
  }
  drawBox(box.x, box.y, CLR_BLACK);
  sleepUnlessStopped(300);
  // On an 800x600 screen the mark spans 380 to 420 across and 280 to 320 up.
  const RECTL mark{(screenWidth - markSide) / 2, (screenHeight - markSide) / 2,
                   (screenWidth + markSide) / 2, (screenHeight + markSide) / 2};
  WinFillRect(presentationSpace, &mark, CLR_WHITE);
  while (!stopping()) DosSleep(10);
}

bool environmentSays(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && std::strcmp(value, "1") == 0;
}

void drawingLoop(ULONG) {
  if (environmentSays("BOXMOVER_BURST")) {
    burstThenMark();
    return;
  }
  Box box = firstBox();
  while (!stopping()) {
    moveBox(box);
    DosSleep(stepMillis);
  }
}

MRESULT windowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_CREATE:
      // The presentation space and the cleared flag must be in place before the thread is created,
      // since it may test the flag and draw at once.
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
  if (environmentSays("BOXMOVER_FAIL_START")) return 0;
  // The size must be known before WinCreateWindow, because WM_CREATE arrives during that call and
  // starts the thread that reads it.
  screenWidth = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
  screenHeight = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
  WinRegisterClass(anchorBlock, title, windowProc, 0, 0);
  saverWindow = WinCreateWindow(HWND_DESKTOP, title, "", WS_VISIBLE, 0, 0, screenWidth,
                                screenHeight, HWND_DESKTOP, HWND_TOP, 0, nullptr, nullptr);
  return saverWindow;
}

SAVERRESULT stop() {
  stopRequested = true;
  // The thread has to end before the window goes: WM_DESTROY releases the presentation space it
  // draws in. Clearing both handles afterwards makes a second stop return 0 without waiting or
  // destroying again.
  if (drawingThread != 0) DosWaitThread(&drawingThread, DCWW_WAIT);
  drawingThread = 0;
  if (saverWindow == 0) return 0;
  const BOOL destroyed = WinDestroyWindow(saverWindow);
  saverWindow = 0;
  return destroyed;
}

ULONG initRoutine(HMODULE module, ULONG flag) {
  if (flag == 0) {
    ownModule = module;
    if (const char* version = std::getenv("BOXMOVER_VERSION")) {
      // Base 0 lets the text be decimal or, with 0x, hexadecimal. The export table holds the
      // variable's address, so the new value shows through it.
      MODULESOURCE_VERSION = static_cast<ULONG>(std::strtoul(version, nullptr, 0));
    }
  }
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
      // Copies nine bytes, the closing zero included, so the caller's buffer must hold at least
      // that many.
      std::memcpy(data, title, sizeof title);
      return reinterpret_cast<SAVERRESULT>(data);
    case SAVER_QUERY_ENABLED:
      *static_cast<ULONG*>(data) = static_cast<ULONG>(settings.enabled);
      return SAVER_QUERY_ENABLED_RESULT;
    case SAVER_SET_ENABLED:
      settings.enabled = static_cast<LONG>(*static_cast<ULONG*>(data));
      // The whole record is written, which keeps speed and step as they were loaded.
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
