/*
 * Sets up the platform for a timing run and loads a saver module with chosen settings.
 * TimingPlatform::open must succeed first, since it points the profile at a temporary folder and
 * opens the session whose anchor block the loads use. loadTimedModule then loads the module twice:
 * once to get a default record into the profile and change it, and once more for the module that
 * the caller receives. The profile is what carries the choice from the first load to the second.
 */
#include "timed_module.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "dormivue/host/clock.h"
#include "dormivue/host/modules.h"
#include "dormivue/host/profile.h"
#include "dormivue/host/screen.h"
#include "dormivue/inspect.h"

namespace bench {
namespace {

constexpr const char* profileApp = "Dormivue";
constexpr size_t largestRecord = 64;
constexpr size_t speedWord = 2;
constexpr size_t patternWord = 3;

// The size goes in as the buffer's capacity and comes back as the record's length, to which the
// vector is cut. A failed query gives an empty vector.
std::vector<uint8_t> storedRecord(const std::string& title) {
  std::vector<uint8_t> record(largestRecord);
  ULONG size = static_cast<ULONG>(record.size());
  if (PrfQueryProfileData(HINI_USERPROFILE, profileApp, title.c_str(), record.data(), &size) == 0) {
    return {};
  }
  record.resize(size);
  return record;
}

// The whole word must lie within the record: word 3 occupies bytes 12 to 15 and so needs at least
// 16 bytes. A shorter record is left unchanged.
bool setWord(std::vector<uint8_t>& record, size_t word, int32_t value) {
  if (record.size() < (word + 1) * 4) return false;
  std::memcpy(record.data() + word * 4, &value, 4);
  return true;
}

std::string hexOf(const std::vector<uint8_t>& bytes) {
  std::string hex;
  char pair[3];
  for (const uint8_t byte : bytes) {
    std::snprintf(pair, sizeof pair, "%02x", byte);
    hex += pair;
  }
  return hex;
}

// The first load writes the module's defaults under its title; the choice is then
// written over them, for the next load to read.
bool storeChoice(const TimingPlatform& platform, const ModuleChoice& choice, std::string& error) {
  auto module = host::SaverModule::load(choice.module, platform.anchorBlock(), profileApp, error);
  if (!module) return false;
  const std::string title = module->queryName();
  std::vector<uint8_t> record = storedRecord(title);
  if (record.empty()) {
    error = choice.module + " stored no settings record under \"" + title + "\"";
    return false;
  }
  // A choice without a value leaves the module's own default in place. Nothing is written back if
  // either word is missing.
  if ((choice.speed && !setWord(record, speedWord, *choice.speed)) ||
      (choice.pattern && !setWord(record, patternWord, *choice.pattern))) {
    error = choice.module + "'s record has no such field";
    return false;
  }
  if (PrfWriteProfileData(HINI_USERPROFILE, profileApp, title.c_str(), record.data(),
                          static_cast<ULONG>(record.size())) == 0) {
    error = "cannot write the settings record to " + dv::profilePath();
    return false;
  }
  return true;
}

}  // namespace

bool TimingPlatform::open(int32_t width, int32_t height, std::string& error) {
  if (!dv::setClockMode(dv::ClockMode::real)) {
    error = "cannot switch the platform to the real clock";
    return false;
  }
  if (!dv::setScreenSize(width, height)) {
    error = "cannot make a screen of that size";
    return false;
  }
  dv::useBuiltinDesktop();
  // mkdtemp replaces the six X characters in this string itself, so the folder's real name is
  // known only after the call.
  std::string folder = (std::filesystem::temp_directory_path() / "dv-timing-XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) {
    error = "cannot make a temporary folder for the profile";
    return false;
  }
  // Set only once the folder exists; the destructor takes an empty name to mean that there is
  // nothing to remove.
  profileFolder_ = folder;
  dv::setProfilePath(folder + "/profile.db");
  dv::setBuildTreeModuleDirs({DV_BUILD_MODULE_DIR});
  return session_.open(error);
}

TimingPlatform::~TimingPlatform() {
  if (profileFolder_.empty()) return;
  dv::setProfilePath("");
  // The overload with an error code reports a failed removal without throwing a filesystem error
  // out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(profileFolder_, ignored);
}

std::unique_ptr<host::SaverModule> loadTimedModule(const TimingPlatform& platform,
                                                   const ModuleChoice& choice,
                                                   std::string& settingsHex, std::string& error) {
  if (!storeChoice(platform, choice, error)) return nullptr;
  auto module = host::SaverModule::load(choice.module, platform.anchorBlock(), profileApp, error);
  if (!module) return nullptr;
  // Read back after the second load, so the hex shows what the profile holds then, not merely what
  // was asked for.
  settingsHex = hexOf(storedRecord(module->queryName()));
  return module;
}

}  // namespace bench
