// The journal of platform calls (`--trace`): one JSON object a line.
#pragma once

#include <string>

#include "dormivue/types.h"

namespace dv {

struct JournalHeader {
  std::string module;
  std::string settingsHex;
  bool pacing = false;
};
// Writes the header line; from then on every journalled call appends a line.
DV_API bool openJournal(const std::string& path, const JournalHeader& header, std::string& error);
// False when a write or the close failed (a full disk, say); `error` says why.
DV_API bool closeJournal(std::string* error = nullptr);
DV_API bool journalOpen();

}  // namespace dv
