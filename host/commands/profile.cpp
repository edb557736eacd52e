#include <cstdio>

#include "commands/commands.h"
#include "dormivue/inspect.h"
#include "profile_records.h"

namespace host {

int showProfile(const Options& options) {
  std::vector<dv::ProfileEntry> entries;
  std::string error;
  if (!dv::listProfile(options.profileApp, entries, error)) {
    return reportFailure("cannot read the user profile " + dv::profilePath() + ": " + error);
  }
  if (entries.empty()) {
    std::printf("no records under %s in %s\n", options.profileApp.c_str(),
                dv::profilePath().c_str());
    return exitSuccess;
  }
  for (const dv::ProfileEntry& entry : entries) {
    std::printf("%s\n", describeRecord(entry.key, entry.data).c_str());
  }
  return exitSuccess;
}

}  // namespace host
