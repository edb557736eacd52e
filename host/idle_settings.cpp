/*
 * Keeps the idle settings as one fixed binary record in the user profile. Storing, reading and
 * describing share the same layout and the same range check, so a record that storeIdleSettings()
 * accepts is also one that decode() accepts. A missing or unfit record yields the defaults; only a
 * failed read yields nothing.
 */
#include "idle_settings.h"

#include <array>
#include <vector>

#include "dormivue/host/profile.h"
#include "dormivue/profile.h"

namespace host {
namespace {

// Three words of four bytes: version, timeoutMinutes, offAfterMinutes.
constexpr size_t recordSize = 12;
using Record = std::array<uint8_t, recordSize>;

// Lowest byte first whatever the machine's own order: the bytes 0A 00 00 00 give 10. Each byte is
// widened before its shift, so the top one cannot overflow an int. The caller checks the size
// beforehand.
uint32_t wordAt(const uint8_t* data, size_t index) {
  const uint8_t* p = data + 4 * index;
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

void putWord(Record& record, size_t index, uint32_t value) {
  for (size_t i = 0; i < 4; ++i) record[4 * index + i] = static_cast<uint8_t>(value >> (8 * i));
}

// A timeout of 0 is unfit, while 0 for offAfterMinutes is valid and keeps the outputs on.
bool fits(const IdleSettings& settings) {
  return settings.timeoutMinutes >= 1 && settings.timeoutMinutes <= idleTimeoutMinutesMax &&
         settings.offAfterMinutes <= offAfterMinutesMax;
}

std::optional<IdleSettings> decode(const uint8_t* data, size_t size) {
  // The size is tested first, so wordAt() never reads past a short record.
  if (size != recordSize || wordAt(data, 0) != idleSettingsVersion) return std::nullopt;
  const IdleSettings settings{wordAt(data, 1), wordAt(data, 2)};
  if (!fits(settings)) return std::nullopt;
  return settings;
}

// A record longer than ours fails the query as a missing one does; the listing tells
// the two apart.
bool recordStored(const std::string& profileApp) {
  std::vector<dv::ProfileEntry> entries;
  std::string ignored;
  // A listing that fails counts as no record, and the reader then returns the defaults without a
  // problem.
  if (!dv::listProfile(profileApp, entries, ignored)) return false;
  for (const dv::ProfileEntry& entry : entries) {
    if (entry.key == idleSettingsKey) return true;
  }
  return false;
}

constexpr const char* unfitRecord = "the stored idle settings are unfit; the defaults apply";

}  // namespace

std::optional<IdleSettings> readIdleSettings(const std::string& profileApp, std::string& problem) {
  // The spare byte lets a 13-byte entry be read and then turned away by decode() for its size,
  // instead of passing as a cut 12-byte one.
  ULONG size = recordSize + 1;  // a longer entry fails as a missing one would
  std::array<uint8_t, recordSize + 1> buffer{};
  if (PrfQueryProfileData(HINI_USERPROFILE, profileApp.c_str(), idleSettingsKey, buffer.data(),
                          &size) == 0) {
    // Told apart from a missing entry first, so that an unreadable profile is not taken for one
    // without settings.
    if (dv::profileReadFailed(profileApp, idleSettingsKey)) {
      problem = "the idle settings could not be read from the user profile";
      return std::nullopt;
    }
    if (recordStored(profileApp)) problem = unfitRecord;
    return IdleSettings{};
  }
  const auto settings = decode(buffer.data(), size);
  if (!settings) {
    problem = unfitRecord;
    return IdleSettings{};
  }
  return settings;
}

bool storeIdleSettings(const std::string& profileApp, const IdleSettings& settings,
                       std::string& error) {
  // Checked before anything is written, so a refused value leaves the stored record as it was.
  if (!fits(settings)) {
    error = "the idle timeout must be 1 to " + std::to_string(idleTimeoutMinutesMax) +
            " minutes and the monitors-off time 0 to " + std::to_string(offAfterMinutesMax);
    return false;
  }
  Record record{};
  // The word order must match what decode() reads.
  putWord(record, 0, idleSettingsVersion);
  putWord(record, 1, settings.timeoutMinutes);
  putWord(record, 2, settings.offAfterMinutes);
  if (PrfWriteProfileData(HINI_USERPROFILE, profileApp.c_str(), idleSettingsKey, record.data(),
                          recordSize) == 0) {
    const std::string why = dv::lastProfileWrite(profileApp, idleSettingsKey).reason;
    error = why.empty() ? "the user profile (" + dv::profilePath() + ") could not be written" : why;
    return false;
  }
  return true;
}

std::optional<std::string> describeIdleRecord(const std::string& key, const uint8_t* data,
                                              size_t size) {
  // Other keys, and bytes that decode() refuses, give nothing rather than the defaults.
  if (key != idleSettingsKey) return std::nullopt;
  const auto settings = decode(data, size);
  if (!settings) return std::nullopt;
  return "timeout=" + std::to_string(settings->timeoutMinutes) +
         " offAfter=" + std::to_string(settings->offAfterMinutes);
}

}  // namespace host
