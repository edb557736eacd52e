// Runs the dormivue program in a scratch folder of its own, as a user would.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace hosttest {

struct ProgramResult {
  int exitCode = -1;  // -1: ended by a signal
  int signal = 0;     // that signal
  std::string out;
  std::string err;
};

std::string boxmoverPath();

class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  // Files in the folder, the profile database left out.
  std::vector<std::string> files() const;

 private:
  std::string path_;
};

// Runs dormivue with `args`; the profile lives in `folder`. `env` adds variables.
ProgramResult runDormivue(const ScratchFolder& folder, const std::vector<std::string>& args,
                          const std::map<std::string, std::string>& env = {});
// The same with another program file, e.g. a copy of dormivue or a link to it.
ProgramResult runProgram(const std::string& program, const ScratchFolder& folder,
                         const std::vector<std::string>& args,
                         const std::map<std::string, std::string>& env = {});
// Starts dormivue without waiting; its output goes to files in `folder`.
pid_t startDormivue(const ScratchFolder& folder, const std::vector<std::string>& args);
// Waits for the program started; returns its result.
ProgramResult waitDormivue(const ScratchFolder& folder, pid_t pid);

std::string readFile(const std::string& path);
std::vector<std::string> lines(const std::string& text);

}  // namespace hosttest
