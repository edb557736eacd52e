/*
 * Takes the profile's write count at construction, so the watch must be built before the write it
 * is to judge.
 */
#include "store_outcome.h"

#include "dormivue/host/profile.h"

namespace host {

StoreWatch::StoreWatch(std::string profileApp, std::string title)
    : profileApp_(std::move(profileApp)),
      title_(std::move(title)),
      writesBefore_(dv::profileWriteCount()) {}

std::optional<std::string> StoreWatch::whyNotStored() const {
  const dv::ProfileWrite last = dv::lastProfileWrite(profileApp_, title_);
  // With 7 writes counted before, a last write numbered 7 is old and 8 is new.
  if (last.number <= writesBefore_) return "the module wrote nothing to the user profile";
  if (last.failure == dv::ProfileFailure::none) return std::nullopt;
  return last.reason;
}

}  // namespace host
