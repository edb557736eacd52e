// Where the window services send a tone (WinAlarm). The clock service owns the
// host's tone sink; playing never holds up the caller.
#pragma once

#include <cstdint>

namespace dv::sched {
// Plays a tone on the host's tone sink, if it has one. Does not wait for its length.
void playTone(uint32_t frequency, uint32_t milliseconds);
}  // namespace dv::sched

namespace dv::tone {

void play(uint32_t frequency, uint32_t milliseconds);

}  // namespace dv::tone
