// The progress of a long recording, on one line of a terminal.
#pragma once

#include <chrono>
#include <string>

namespace host {

class ProgressLine {
 public:
  // Shows nothing unless stderr is a terminal.
  explicit ProgressLine(std::string what);
  ~ProgressLine();
  void update(double doneSeconds, double totalSeconds);

 private:
  std::string what_;
  bool terminal_;
  bool shown_ = false;
  std::chrono::steady_clock::time_point started_;
  std::chrono::steady_clock::time_point lastShown_;
};

}  // namespace host
