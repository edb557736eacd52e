// The saver that a `dormivue idle` under test has started: its one child process.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace dvtest {

// 0 when the daemon has no living child.
inline pid_t saverOf(pid_t daemon) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    std::getline(stat, line);
    const size_t close = line.rfind(')');
    if (close == std::string::npos || close + 2 >= line.size()) continue;
    char state = 0;
    pid_t parent = 0;
    std::istringstream rest(line.substr(close + 2));
    rest >> state >> parent;
    if (parent == daemon && state != 'Z') return std::stoi(name);
  }
  return 0;
}

}  // namespace dvtest
