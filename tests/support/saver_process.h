// The saver that a `dormivue idle` under test has started, or the full-screen preview
// of a `dormivue settings`: its one child process.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace dvtest {

struct ProcessState {
  char state = 0;  // 0: no such process
  pid_t parent = 0;
};

inline ProcessState stateOf(const std::filesystem::path& folder) {
  std::ifstream stat(folder / "stat");
  std::string line;
  std::getline(stat, line);
  const size_t close = line.rfind(')');
  ProcessState found;
  if (close == std::string::npos || close + 2 >= line.size()) return found;
  std::istringstream rest(line.substr(close + 2));
  rest >> found.state >> found.parent;
  return found;
}

// Whether the process's arguments include `word`.
inline bool runsWith(const std::filesystem::path& folder, const std::string& word) {
  std::ifstream file(folder / "cmdline");
  std::string argument;
  while (std::getline(file, argument, '\0')) {
    if (argument == word) return true;
  }
  return false;
}

// 0 when the daemon has no living child; with `word`, only a child with that argument
// counts (a test's own process has other children).
inline pid_t saverOf(pid_t daemon, const std::string& word = "") {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const ProcessState found = stateOf(entry.path());
    if (found.parent != daemon || found.state == 'Z') continue;
    if (word.empty() || runsWith(entry.path(), word)) return std::stoi(name);
  }
  return 0;
}

// Whether any process, not only a child of the test's, still runs as `pid`.
inline bool processRuns(pid_t pid) {
  const char state = stateOf("/proc/" + std::to_string(pid)).state;
  return state != 0 && state != 'Z';
}

}  // namespace dvtest
