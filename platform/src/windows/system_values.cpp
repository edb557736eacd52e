// System values and the alarm.
#include "dormivue/host/screen.h"
#include "dormivue/inspect.h"
#include "dormivue/window.h"
#include "internal/journal.h"
#include "internal/scheduler.h"
#include "internal/tone.h"

namespace {

struct AlarmSound {
  ULONG style;
  const char* name;
  uint32_t frequency;
  uint32_t milliseconds;
};

constexpr AlarmSound alarmSounds[] = {
    {WA_WARNING, "WA_WARNING", 440, 100},
    {WA_NOTE, "WA_NOTE", 660, 100},
    {WA_ERROR, "WA_ERROR", 880, 150},
};

// Matches the style exactly. The result points into the constant table above, so it stays valid
// for the whole run and is never freed.
const AlarmSound* alarmSound(ULONG style) {
  for (const auto& sound : alarmSounds) {
    if (sound.style == style) return &sound;
  }
  return nullptr;
}

}  // namespace

using namespace dv;

LONG WinQuerySysValue(HWND, LONG index) {
  sched::enterCall("WinQuerySysValue");
  switch (index) {
    case SV_CXSCREEN:
      return screenWidth();
    case SV_CYSCREEN:
      return screenHeight();
    // Any other index reads as 0, with no error reported.
    default:
      return 0;
  }
}

// The alarm takes no time of its own: the sink plays the tone beside the caller.
BOOL WinAlarm(HWND, ULONG style) {
  sched::enterCall("WinAlarm");
  journal::Line line("WinAlarm");
  const AlarmSound* sound = alarmSound(style);
  // An unknown style is journalled as its number and plays nothing. A known one is journalled by
  // name: WA_ERROR gives its name, then frequency 880 for 150 milliseconds.
  if (sound == nullptr) {
    line.field("style", style);
    return FALSE;
  }
  line.field("style", sound->name);
  tone::play(sound->frequency, sound->milliseconds);
  return TRUE;
}
