// Problems the platform reports to the user go through the host's message sink.
#pragma once

#include <string>

namespace dv::messages {

// Hands one line to the host's sink; nothing happens without a sink.
void report(const std::string& message);

}  // namespace dv::messages
