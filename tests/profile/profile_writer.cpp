// Writes COUNT entries PREFIX0 .. PREFIX<COUNT-1> under APP into the profile at PATH;
// each entry holds its own key name. Exit status 0 when every write succeeded.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dormivue/host/profile.h"
#include "dormivue/inspect.h"
#include "dormivue/profile.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: profile_writer PATH APP PREFIX COUNT\n");
    return 2;
  }
  dv::setProfilePath(argv[1]);
  const int count = std::atoi(argv[4]);
  for (int i = 0; i < count; ++i) {
    const std::string key = argv[3] + std::to_string(i);
    if (!PrfWriteProfileData(HINI_USERPROFILE, argv[2], key.c_str(), key.data(),
                             static_cast<ULONG>(key.size()))) {
      std::fprintf(stderr, "profile_writer: writing %s failed\n", key.c_str());
      return 1;
    }
  }
  return 0;
}
