// Where tones go (DosBeep, WinAlarm). The host installs a sink when it has a sound
// device; without one a tone is silent. Playing never blocks the caller's timing.
#pragma once

#include <cstdint>
#include <functional>

namespace dv::tone {

using Sink = std::function<void(uint32_t frequency, uint32_t milliseconds)>;

void setSink(Sink sink);  // an empty sink: silence
void play(uint32_t frequency, uint32_t milliseconds);

}  // namespace dv::tone
