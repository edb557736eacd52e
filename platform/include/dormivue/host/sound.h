// Where the modules' tones and alarms go.
#pragma once

#include <cstdint>
#include <functional>

#include "dormivue/types.h"

namespace dv {

// Called for DosBeep and WinAlarm where a host has a sound device; the call's
// timing is kept by the platform whatever the sink does.
DV_API void setToneSink(std::function<void(uint32_t frequency, uint32_t milliseconds)> sink);

}  // namespace dv
