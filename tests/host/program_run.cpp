/*
 * Starts a program as a child process with its output sent to files in a scratch folder, waits for
 * it, and returns its exit state and text. Every start goes through one spawn helper that builds
 * the argument and environment lists. Waiting reaps the child first and only then reads the two
 * output files. Those files have fixed names, so a second start in the same folder truncates them:
 * collect one result before starting the next run. The folder object must outlive the child, since
 * its destructor deletes the whole tree.
 */
#include "program_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace hosttest {
namespace fs = std::filesystem;

namespace {

constexpr const char* profileName = "profile.db";
constexpr const char* outName = ".stdout";
constexpr const char* errName = ".stderr";

std::vector<std::string> environmentFor(const ScratchFolder& folder,
                                        const std::map<std::string, std::string>& extra) {
  // A map keeps one entry per name, so later assignments win: the inherited environment, then the
  // profile path, then the caller's extras.
  std::map<std::string, std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    // Splitting at the first equals sign keeps later ones in the value: A=b=c gives A and b=c.
    const size_t equals = entry.find('=');
    if (equals != std::string::npos) env[entry.substr(0, equals)] = entry.substr(equals + 1);
  }
  env["USER_INI"] = folder.file(profileName);
  // A module path inherited from the calling shell would make results depend on it; extras are
  // applied afterwards and can set it again.
  env.erase("DORMIVUE_MODULE_PATH");
  for (const auto& [key, value] : extra) env[key] = value;
  std::vector<std::string> out;
  for (const auto& [key, value] : env) out.push_back(key + "=" + value);
  return out;
}

// The pointers lead into the strings' own buffers, so `texts` must stay alive and unchanged until
// the spawn call returns. The closing null ends the list, as posix_spawn requires.
std::vector<char*> pointersTo(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (auto& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

pid_t spawn(const std::string& program, const ScratchFolder& folder,
            const std::vector<std::string>& args,
            const std::map<std::string, std::string>& extraEnv) {
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> env = environmentFor(folder, extraEnv);
  auto argvPointers = pointersTo(argv);
  auto envPointers = pointersTo(env);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, folder.file(outName).c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, folder.file(errName).c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  // The program path is used as given, without a PATH search. A failed start yields -1, which
  // waitDormivue turns into exit code -1 with signal 0.
  if (posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, argvPointers.data(),
                  envPointers.data()) != 0) {
    pid = -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

}  // namespace

std::string boxmoverPath() {
  return std::string(DV_HOST_TEST_MODULE_DIR) + "/boxmover.so";
}

ScratchFolder::ScratchFolder() {
  std::string pattern = (fs::temp_directory_path() / "dormivue-host-XXXXXX").string();
  // mkdtemp replaces the X's in place, so `pattern` then holds the real name. On failure the path
  // stays empty and the destructor deletes nothing.
  if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  std::error_code error;
  // The overload with an error code reports failure without throwing out of the destructor.
  if (!path_.empty()) fs::remove_all(path_, error);
}

std::vector<std::string> ScratchFolder::files() const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(path_)) {
    const std::string name = entry.path().filename().string();
    // The profile is matched by prefix, so companion files such as profile.db-journal are left out
    // too.
    if (name.rfind(profileName, 0) == 0 || name == outName || name == errName) continue;
    names.push_back(name);
  }
  return names;
}

pid_t startDormivue(const ScratchFolder& folder, const std::vector<std::string>& args) {
  return spawn(DV_DORMIVUE_PROGRAM, folder, args, {});
}

ProgramResult waitDormivue(const ScratchFolder& folder, pid_t pid) {
  ProgramResult result;
  int status = 0;
  // waitpid given -1 would wait for any child, so a failed start must not reach it.
  if (pid > 0 && waitpid(pid, &status, 0) == pid) {
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  }
  result.out = readFile(folder.file(outName));
  result.err = readFile(folder.file(errName));
  return result;
}

ProgramResult runDormivue(const ScratchFolder& folder, const std::vector<std::string>& args,
                          const std::map<std::string, std::string>& env) {
  return waitDormivue(folder, spawn(DV_DORMIVUE_PROGRAM, folder, args, env));
}

ProgramResult runProgram(const std::string& program, const ScratchFolder& folder,
                         const std::vector<std::string>& args,
                         const std::map<std::string, std::string>& env) {
  return waitDormivue(folder, spawn(program, folder, args, env));
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  // A final newline adds no empty line: "a\nb\n" gives two entries.
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

}  // namespace hosttest
