// A saver module loaded for a timing run: real clock, an off-screen desktop, a
// profile of its own in a temporary folder, and a settings record chosen by the run.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform_session.h"
#include "saver_module.h"

namespace bench {

struct ModuleChoice {
  std::string module;
  int32_t width = 1920;
  int32_t height = 1080;
  std::optional<int32_t> speed;
  std::optional<int32_t> pattern;  // ledwink's fourth word
};

// The platform side that outlives one loaded module: the host thread's session and
// the temporary profile.
class TimingPlatform {
 public:
  TimingPlatform() = default;
  ~TimingPlatform();
  TimingPlatform(const TimingPlatform&) = delete;
  TimingPlatform& operator=(const TimingPlatform&) = delete;

  bool open(int32_t width, int32_t height, std::string& error);
  HAB anchorBlock() const { return session_.anchorBlock(); }
  // A folder for the run's own files; removed with the platform.
  const std::string& folder() const { return profileFolder_; }

 private:
  host::PlatformSession session_;
  std::string profileFolder_;
};

// Loads the module with its record changed as `choice` says; the returned module has
// read that record. `settingsHex` receives the record as stored.
std::unique_ptr<host::SaverModule> loadTimedModule(const TimingPlatform& platform,
                                                   const ModuleChoice& choice,
                                                   std::string& settingsHex, std::string& error);

}  // namespace bench
