/*
 * Passes each tone request straight on to the scheduler, values unchanged.
 */
#include "internal/tone.h"

namespace dv::tone {

void play(uint32_t frequency, uint32_t milliseconds) {
  sched::playTone(frequency, milliseconds);
}

}  // namespace dv::tone
