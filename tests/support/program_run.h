// Runs the dormivue program as a user would, but in a scratch folder of the test's
// own: its profile (USER_INI) and its runtime folder (XDG_RUNTIME_DIR, where the
// keyboard-lights lock and state file live) are private, so that two test runs on one
// machine, or a person's own saver, never meet.
//
// As root, a run with ChildSetup::unprivileged is made as nobody, with the build's files
// taken from a copy that nobody can reach (unprivilegedCopy()): it works wherever the
// clone is, a 0700 home included, and no folder the user made private is opened. A
// test that runs a build-tree program as another user its own way (the sway fixture's
// clients) passes its arguments through inUnprivilegedCopy(). What the copy runs is the
// installed program with its modules and plain helper programs; a helper that links the
// build tree's own libraries would still look for them there.
#pragma once

#include <sys/types.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "temporary_folder.h"

namespace dvtest {

struct ProgramResult {
  int exitCode = -1;  // -1: ended by a signal, or killed after the bound
  int signal = 0;     // the signal it ended by, when it did (not the bound's kill)
  std::string out;
  std::string err;
};

// The dormivue program of this build.
std::string dormivueProgram();

// The small module of the host's tests.
std::string boxmoverPath();

class ScratchFolder : public TemporaryFolder {
 public:
  // Files in the folder, the profile database and the program's output left out.
  std::vector<std::string> files() const;
};

// The runtime folder that every program run of this test process gets (and that a
// test's own keyboard-lights code uses too); made on first use, removed at exit.
const std::string& privateRuntimeDir();

// The temporary file under which the program writes `name` in the folder until it is
// complete; empty when there is none (yet, or any more).
std::string unfinishedFile(const ScratchFolder& folder, const std::string& name);

// Starts dormivue with `args` without waiting: the test's environment without
// DORMIVUE_MODULE_PATH, with the private profile and runtime folder, then `env`.
pid_t startDormivue(const ScratchFolder& folder, const std::vector<std::string>& args,
                    const std::map<std::string, std::string>& env = {});
// The same with another program file: a copy of dormivue, or a link to it.
pid_t startProgram(const std::string& program, const ScratchFolder& folder,
                   const std::vector<std::string>& args,
                   const std::map<std::string, std::string>& env = {});
ProgramResult runProgram(const std::string& program, const ScratchFolder& folder,
                         const std::vector<std::string>& args,
                         const std::map<std::string, std::string>& env = {});
// Waits for the program, killing it after `boundSeconds`; its exit code and output.
ProgramResult waitDormivue(const ScratchFolder& folder, pid_t pid, int boundSeconds = 120);
ProgramResult runDormivue(const ScratchFolder& folder, const std::vector<std::string>& args,
                          const std::map<std::string, std::string>& env = {});

// How the program is started, for what a careless launcher, a full disk or a limit
// does to it. Signals keep their default actions, as a shell leaves them.
struct ChildSetup {
  bool closeStderr = false;
  long long fileSizeLimit = -1;  // bytes a file may grow to (ulimit -f); -1: none
  bool stdoutUnread = false;     // stdout a pipe whose reader has gone
  bool stdoutPiped = false;      // stdout a pipe that the test reads (into `out`)
  // As root: run as nobody (65534), whom file modes bind, the program and every path into
  // the build or source tree in `args` and `env` taken from unprivilegedCopy(), and with
  // a runtime folder of nobody's own (unless `env` names one). As anyone else: no change.
  bool unprivileged = false;
  std::string programName = {};  // argv[0] (dormivue-MODULE, say); empty: the program's path
  // Processes and threads of the program's user (ulimit -u); -1: none. As root the
  // program runs under a real user id of its own, so that only its own threads count
  // (root itself is never limited); see processLimitCountsOnlyTheProgram().
  long long processLimit = -1;
};

// Whether a processLimit counts the program's threads alone: as another user, the
// user's other processes count too, and only a limit of 1 is then exact.
bool processLimitCountsOnlyTheProgram();
ProgramResult runDormivueWith(const ScratchFolder& folder, const std::vector<std::string>& args,
                              const ChildSetup& setup,
                              const std::map<std::string, std::string>& env = {});
// The same without waiting, for a daemon: waitDormivue ends it.
pid_t startDormivueWith(const ScratchFolder& folder, const std::vector<std::string>& args,
                        const ChildSetup& setup,
                        const std::map<std::string, std::string>& env = {});

// The build's programs where an unprivileged user can run them, wherever the build tree
// is (a clone in a 0700 home is out of nobody's reach): made on first use by
// tests/support/unprivileged_copy.sh, which says what the copy holds, shared by every
// run of the test program, and removed as the program ends. `folder` is empty when it
// could not be made, and `error` then says why.
struct UnprivilegedCopy {
  std::string folder;
  std::string error;
};
const UnprivilegedCopy& unprivilegedCopy();
// `text` with every path into the build tree or the source tree made the copy's path of
// the same file: a program, a module, a file the copy holds of the source tree. A file
// of the build tree that the copy does not hold (a test's helper program) is copied in.
std::string inUnprivilegedCopy(const std::string& text);
// A runtime folder (XDG_RUNTIME_DIR) of nobody's own, 0700; made on first use, removed
// at exit. As anyone but root it is privateRuntimeDir().
const std::string& unprivilegedRuntimeDir();

// Polls `ready` every 20 ms up to the bound; true once it held. The bound only ends a
// test that has already failed: what it waits for is an event, not an amount of time.
bool waitUntil(const std::function<bool()>& ready, int boundSeconds = 60);
bool processAlive(pid_t pid);

std::string readFile(const std::string& path);
std::vector<std::string> lines(const std::string& text);

}  // namespace dvtest
