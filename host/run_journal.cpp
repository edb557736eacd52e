#include "run_journal.h"

#include <vector>

#include "dormivue/host/journal.h"
#include "dormivue/host/profile.h"
#include "hex_text.h"

namespace host {
namespace {

std::string storedSettingsHex(const std::string& profileApp, const std::string& title) {
  std::vector<dv::ProfileEntry> entries;
  std::string ignored;
  if (!dv::listProfile(profileApp, entries, ignored)) return "";
  for (const dv::ProfileEntry& entry : entries) {
    if (entry.key == title) return hexOf(entry.data);
  }
  return "";
}

}  // namespace

dv::JournalHeader journalHeaderOf(const std::string& module, const std::string& profileApp,
                                  const std::string& title, bool pacing) {
  return {module, storedSettingsHex(profileApp, title), pacing};
}

bool openJournalFile(const OutputFile& file, const dv::JournalHeader& header, std::string& error) {
  if (dv::openJournal(file.writePath(), header, error)) return true;
  error = "cannot write the journal " + file.path() + ": " + error;
  return false;
}

}  // namespace host
