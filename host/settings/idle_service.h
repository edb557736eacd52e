// Whether the user's systemd starts `dormivue idle` with the graphical session.
#pragma once

#include <string>

#include "dialogs/settings_backend.h"

namespace host {

constexpr const char* idleServiceUnit = "dormivue-idle.service";

// Through `systemctl --user is-enabled`; unavailable, with systemctl's own words, when
// there is no user systemd (or no systemctl, or the unit is not installed).
ServiceState queryIdleService();

// `systemctl --user enable` or `disable`; false with what systemctl said.
bool setIdleService(bool enabled, std::string& error);

}  // namespace host
