// `configure --set` with any values for each module: stored, refused with the module's
// messages, or a usage error, and a stored record is one the module then loads as it
// is. The first byte picks the module; the rest is FIELD=VALUE words split at NUL bytes.
#include <iterator>
#include <string>
#include <vector>

#include "built_modules.h"
#include "dialogs/set_values.h"
#include "dormivue/host/profile.h"
#include "dormivue/inspect.h"
#include "nul_words.h"
#include "platform_session.h"
#include "saver_module.h"
#include "scratch_folder.h"

namespace {

constexpr const char* profileApp = "Dormivue";

host::PlatformSession* session = nullptr;

std::vector<uint8_t> storedRecord(const std::string& title) {
  std::vector<uint8_t> record(256);
  ULONG size = static_cast<ULONG>(record.size());
  if (PrfQueryProfileData(HINI_USERPROFILE, profileApp, title.c_str(), record.data(), &size) == 0) {
    return {};
  }
  record.resize(size);
  return record;
}

std::unique_ptr<host::SaverModule> loadModule(const char* name) {
  std::string error;
  auto module = host::SaverModule::load(name, session->anchorBlock(), profileApp, error);
  if (!module) fuzzFinding(error.c_str());
  return module;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("DORMIVUE_MODULE_PATH", DV_MODULE_DIR, 1);
  session = new host::PlatformSession;
  std::string error;
  if (!session->open(error)) fuzzFinding(error.c_str());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const char* name = host::builtModules[data[0] % std::size(host::builtModules)].name;
  const std::vector<std::string> values = wordsAtNul(data + 1, size - 1);
  const std::filesystem::path profile = scratchFolder() / "set-values.db";
  dv::setProfilePath("");
  std::filesystem::remove(profile);
  dv::setProfilePath(profile.string());

  auto module = loadModule(name);
  const std::string title = module->queryName();
  const host::SetOutcome outcome = host::setThroughDialog(*module, values);
  if (outcome.kind != host::SetOutcome::Kind::stored) {
    if (outcome.messages.empty()) fuzzFinding("a refusal without a message");
    return 0;
  }
  const std::vector<uint8_t> stored = storedRecord(title);
  module.reset();
  // A fresh load reads the record once and would store its defaults over an unfit one.
  module = loadModule(name);
  module->queryName();
  if (storedRecord(title) != stored) fuzzFinding("the dialog stored a record the module refuses");
  return 0;
}
