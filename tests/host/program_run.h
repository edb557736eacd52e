// Runs the dormivue program in a scratch folder of its own, as a user would.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace hosttest {

struct ProgramResult {
  int exitCode = -1;  // -1: ended by a signal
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
// How the program is started, for what a careless launcher or a full disk does to it.
struct ChildSetup {
  bool closeStderr = false;
  long long fileSizeLimit = -1;  // bytes a file may grow to, as on a full disk; -1: none
  bool stdoutUnread = false;     // stdout a pipe that nobody reads (SIGPIPE ignored)
};
ProgramResult runDormivueWith(const ScratchFolder& folder, const std::vector<std::string>& args,
                              const ChildSetup& setup,
                              const std::map<std::string, std::string>& env = {});
// Starts dormivue without waiting; its output goes to files in `folder`.
pid_t startDormivue(const ScratchFolder& folder, const std::vector<std::string>& args);
// Waits for the program started; returns its result.
ProgramResult waitDormivue(const ScratchFolder& folder, pid_t pid);

std::string readFile(const std::string& path);
std::vector<std::string> lines(const std::string& text);

}  // namespace hosttest
