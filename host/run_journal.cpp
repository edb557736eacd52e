#include "run_journal.h"

#include <vector>

#include "dormivue/host/journal.h"
#include "dormivue/host/profile.h"
#include "hex_text.h"

namespace host {
namespace {

// A module writes its whole record from memory, and loads it only once: after a write
// the record it holds is the one it wrote, even where the profile kept none.
std::string settingsHex(const std::string& profileApp, const std::string& title) {
  const dv::ProfileWrite written = dv::lastProfileWrite(profileApp, title);
  if (written.number != 0) return hexOf(written.data);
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
  return {module, settingsHex(profileApp, title), pacing};
}

bool openJournalFile(const OutputFile& file, const dv::JournalHeader& header, std::string& error) {
  if (dv::openJournal(file.writePath(), header, error)) return true;
  error = "cannot write the journal " + file.path() + ": " + error;
  return false;
}

}  // namespace host
