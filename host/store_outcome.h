// Whether the profile kept what a module wrote during one call of the host's (its
// dialog's OK): the module's dialog closes with 1 whatever its write did, so the host
// asks the platform.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace host {

class StoreWatch {
 public:
  // From now on, writes of the module's record (`title`, under `profileApp`) count.
  StoreWatch(std::string profileApp, std::string title);
  // Empty when the record's last write since the watch began was stored; else why not.
  std::optional<std::string> whyNotStored() const;

 private:
  std::string profileApp_;
  std::string title_;
  uint64_t writesBefore_;
};

}  // namespace host
