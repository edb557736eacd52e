// The profile's records decoded from a profile file that holds any bytes: a list or a
// clear error, and a file with anything in it is left exactly as it was (an empty file
// is a new profile and may gain its table).
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "dormivue/inspect.h"
#include "profile_records.h"
#include "scratch_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = writeScratchFile("user-profile.db", data, size);
  dv::setProfilePath(path);
  std::vector<dv::ProfileEntry> entries;
  std::string error;
  if (dv::listProfile("Dormivue", entries, error)) {
    for (const dv::ProfileEntry& entry : entries) {
      if (host::describeRecord(entry.key, entry.data).empty()) fuzzFinding("an empty line");
    }
  } else if (error.empty()) {
    fuzzFinding("an unreadable profile came without an error");
  }
  dv::setProfilePath("");
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> after((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
  if (size != 0 && (after.size() != size || std::memcmp(after.data(), data, size) != 0)) {
    fuzzFinding("reading the profile changed its file");
  }
  return 0;
}
