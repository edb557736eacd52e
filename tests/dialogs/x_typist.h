// A second X client that types and clicks through XTest, as a person at the keyboard
// would: the dialog tests' user.
#pragma once

#include <string>

using Display = struct _XDisplay;

namespace dvtest {

class Typist {
 public:
  // Only against a hang; nothing waits for time.
  static constexpr int waitLimitMillis = 30000;

  explicit Typist(const std::string& display);
  ~Typist();
  Typist(const Typist&) = delete;
  Typist& operator=(const Typist&) = delete;

  Display* x() const { return x_; }
  void focus(unsigned long window);
  void press(unsigned long keysym);
  void type(const std::string& digits);
  // `keysym` with `modifier` held (Alt_L and a mnemonic's letter, say).
  void chord(unsigned long modifier, unsigned long keysym);
  // A click at (x, y) of `window`, as the pointer would make it.
  void click(unsigned long window, int x, int y);
  // Presses `key` in `window` and waits until the window is taken off the screen.
  bool pressAndWaitUnmapped(unsigned long window, unsigned long keysym);
  // Clicks at (x, y) of `window` and waits until the window is taken off the screen.
  bool clickAndWaitUnmapped(unsigned long window, int x, int y);

 private:
  bool waitUnmapped(unsigned long window);

  Display* x_;
};

// A mapped top-level window of that name; 0 while there is none.
unsigned long findWindowNamed(Display* x, const std::string& name);

}  // namespace dvtest
