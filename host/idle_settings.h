// The host's own settings for `idle`: how long the desktop stays quiet before the saver
// starts, and how long the saver shows before the outputs are powered down. One record
// in the user profile, beside the modules' records, under a key no module title takes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace host {

constexpr const char* idleSettingsKey = "dormivue-idle";
constexpr uint32_t idleSettingsVersion = 0x00010000;
constexpr uint32_t idleTimeoutMinutesMax = 720;
constexpr uint32_t offAfterMinutesMax = 720;

struct IdleSettings {
  uint32_t timeoutMinutes = 10;  // 1 .. idleTimeoutMinutesMax
  uint32_t offAfterMinutes = 0;  // 0: the outputs stay on; else 1 .. offAfterMinutesMax
};

// The stored settings, else the defaults when none are stored or the record is unfit
// (`problem` then says why, for a record that is there but unfit). Nothing when the
// profile cannot be read; `problem` says why.
std::optional<IdleSettings> readIdleSettings(const std::string& profileApp, std::string& problem);

// False with the reason in `error` when the record was not stored, or the values are
// out of range (nothing is stored then).
bool storeIdleSettings(const std::string& profileApp, const IdleSettings& settings,
                       std::string& error);

// "timeout=10 offAfter=0", as `dormivue profile` shows the record; nothing when the
// bytes are no such record.
std::optional<std::string> describeIdleRecord(const std::string& key, const uint8_t* data,
                                              size_t size);

}  // namespace host
