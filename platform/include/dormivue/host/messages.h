// Where the platform's problems for the user go.
#pragma once

#include <functional>
#include <string>

#include "dormivue/types.h"

namespace dv {

// Where the platform reports a problem that the user should hear of (a damaged
// profile file, say): one line, without the program's name in front. The sink may be
// called from any platform thread, with platform locks held: it must not call the
// platform. Without a sink, problems are not shown.
DV_API void setMessageSink(std::function<void(const std::string& message)> sink);

}  // namespace dv
