// `dormivue idle`: the session's screen saver. It watches the desktop's idleness and
// starts `dormivue run` after the timeout, stopping it when input comes back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace CLI {
class App;
}

namespace host {

struct Options;

struct IdleOptions {
  std::optional<uint32_t> timeoutMinutes;   // none: the stored setting
  std::optional<uint32_t> offAfterMinutes;  // none: the stored setting; 0: never
};

void addIdleCommand(CLI::App& app, Options& options);

int idleCommand(const Options& options);

}  // namespace host
