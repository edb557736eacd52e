// Holds back what libraries write straight to descriptor 2 while a call runs, so that
// their words can become part of the program's one line, or pass on unchanged. Only
// while no other thread writes its own messages.
#pragma once

#include <string>

namespace host::display {

class StderrCapture {
 public:
  StderrCapture();   // from now on; nothing is held when no file can be made for it
  ~StderrCapture();  // puts stderr back, passing on what was held and not taken
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;

  // Puts stderr back and returns what was written meanwhile; it is not passed on.
  std::string take();

 private:
  std::string restore();

  int saved_ = -1;
  int held_ = -1;
};

}  // namespace host::display
