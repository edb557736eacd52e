// The drawing thread: a black screen, and the lock lights blinking in the chosen
// pattern until the saver is stopped; then the keyboard state as it was comes back.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "blinker.h"
#include "frame/frame.h"
#include "settings_record.h"

namespace ledwink {
namespace {

constexpr size_t keyTableSize = 256;
constexpr int ledCount = 3;
// Caps Lock, Scroll Lock, Num Lock: the order the patterns walk in.
constexpr BYTE ledKeys[ledCount] = {VK_CAPSLOCK, VK_SCRLLOCK, VK_NUMLOCK};

struct Blinker {
  BYTE savedKeyTable[keyTableSize];
  BYTE keyTable[keyTableSize];
  LONG currentLed = -1;
  // Only a table that holds a keyboard state as read may ever be set.
  bool savedKnown = false;
  bool workingKnown = false;
};

bool readKeyboard(BYTE* table) {
  if (WinSetKeyboardStateTable(HWND_DESKTOP, table, FALSE) != 0) return true;
  DosBeep(500, 150);
  return false;
}

void setKeyboard(BYTE* table) {
  WinSetKeyboardStateTable(HWND_DESKTOP, table, TRUE);
}

void toggleLed(Blinker& b, LONG led) {
  b.keyTable[ledKeys[led]] ^= 1;
}

// k grows as the speed falls; a stored speed outside 0..4 is held to the nearest end
// so that no sleep is without bound.
ULONG slowness(LONG speed) {
  return static_cast<ULONG>(4 - std::clamp<LONG>(speed, 0, 4));
}

LONG randomLed() {
  return static_cast<LONG>(std::rand() % ledCount);
}

void startBlinking(Blinker& b) {
  b.currentLed = -1;
  b.savedKnown = readKeyboard(b.savedKeyTable);
  b.workingKnown = readKeyboard(b.keyTable);
  // A failed read leaves its table without a keyboard state: take the other one.
  if (b.savedKnown && !b.workingKnown) {
    std::memcpy(b.keyTable, b.savedKeyTable, keyTableSize);
    b.workingKnown = true;
  } else if (!b.savedKnown && b.workingKnown) {
    std::memcpy(b.savedKeyTable, b.keyTable, keyTableSize);
    b.savedKnown = true;
  }
  if (b.workingKnown) {
    for (BYTE key : ledKeys) b.keyTable[key] = 0;
    setKeyboard(b.keyTable);
  }
  const RECTL screen{0, 0, frame::readShared(frame::frameState.screenWidth),
                     frame::readShared(frame::frameState.screenHeight)};
  WinFillRect(frame::readShared(frame::frameState.presentationSpace), &screen, CLR_BLACK);
}

void blinkStep(Blinker& b, LONG pattern, ULONG k) {
  switch (pattern) {
    case PATTERN_RANDOM_FLASH:
      b.currentLed = randomLed();
      toggleLed(b, b.currentLed);
      setKeyboard(b.keyTable);
      DosSleep(50 + 10 * k);
      toggleLed(b, b.currentLed);
      setKeyboard(b.keyTable);
      DosSleep(100);
      break;
    case PATTERN_REAL_RANDOM:
      toggleLed(b, randomLed());
      setKeyboard(b.keyTable);
      DosSleep(200 + 20 * k);
      break;
    case PATTERN_IN_LINE:
      b.currentLed = (b.currentLed + 1) % ledCount;
      toggleLed(b, b.currentLed);
      setKeyboard(b.keyTable);
      DosSleep(200 + 20 * k);
      break;
    case PATTERN_WALKING_ONE:
      b.currentLed = (b.currentLed + 1) % ledCount;
      toggleLed(b, b.currentLed);
      setKeyboard(b.keyTable);
      DosSleep(300 + 30 * k);
      toggleLed(b, b.currentLed);
      setKeyboard(b.keyTable);
      break;
    case PATTERN_SYNCHRONOUS_BLINK:
      for (LONG led = 0; led < ledCount; ++led) toggleLed(b, led);
      setKeyboard(b.keyTable);
      DosSleep(200 + 20 * k);
      break;
    default:
      break;
  }
}

}  // namespace

void blinkLights(void*) {
  Blinker b;
  startBlinking(b);
  while (!frame::stopRequested()) {
    // Without a keyboard state to start from, the lights are left alone.
    if (b.workingKnown) {
      blinkStep(b, frame::setting(moduleSettings.pattern),
                slowness(frame::setting(moduleSettings.head.speed)));
    }
    frame::endFrame(frame::setting(moduleSettings.head.speed));
  }
  if (b.savedKnown) setKeyboard(b.savedKeyTable);
  _endthread();
}

}  // namespace ledwink
