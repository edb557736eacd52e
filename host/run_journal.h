// The journal that `--trace` asks for, shared by `record` and `run`.
#pragma once

#include <string>

#include "dormivue/host/journal.h"
#include "output_file.h"

namespace host {

// The header of a run's journal: the module, the settings record it holds (hex: what
// it last wrote in this process, kept or not, else what is stored under its title;
// empty when neither is known), pacing.
dv::JournalHeader journalHeaderOf(const std::string& module, const std::string& profileApp,
                                  const std::string& title, bool pacing);

// Opens the platform's journal on the temporary file of `file` (already created), so
// that the journal appears under its name only when the run commits it.
bool openJournalFile(const OutputFile& file, const dv::JournalHeader& header, std::string& error);

}  // namespace host
