// dormivue's command line, words split at NUL bytes: options or a clear exit status.
#include <cstdlib>
#include <string>
#include <vector>

#include "command_line.h"
#include "commands/run.h"
#include "nul_words.h"
#include "scratch_folder.h"

// Turns the input into an argument vector behind a fixed program name, passes it through
// spellHackOptions and then parseCommandLine, and reports a finding if accepted options are out of
// range. A parse without options passes unchecked.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> words{"dormivue"};
  for (std::string& word : wordsAtNul(data, size)) words.push_back(std::move(word));
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  // The vector ends in a null pointer, as main's does, and argc leaves it out. The pointers refer
  // into words, which must not change from here on.
  argv.push_back(nullptr);
  const int argc = static_cast<int>(words.size());
  std::vector<std::string> spelled = host::spellHackOptions(argc, argv.data());
  std::vector<char*> spelledArgv;
  for (std::string& w : spelled) spelledArgv.push_back(w.data());
  spelledArgv.push_back(nullptr);
  const host::ParseResult parsed =
      host::parseCommandLine(static_cast<int>(spelled.size()), spelledArgv.data());
  if (parsed.options) {
    const host::Options& o = *parsed.options;
    if (o.command == host::Command::none || o.size.width < host::minimumScreenSide ||
        o.size.height < host::minimumScreenSide || o.seconds == 0 || o.fps == 0) {
      fuzzFinding("the parsed options are out of range");
    }
  }
  return 0;
}
