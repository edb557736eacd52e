// The input that stops a saver, sent to an X server through XTest: a key, a click, and
// a move of 30 pels from (500, 400), far beyond the motion tolerance.
#pragma once

using Display = struct _XDisplay;

namespace dvtest {

struct FakeInput {
  const char* name;
  void (*send)(Display*);
};

extern const FakeInput fakeInputs[3];

}  // namespace dvtest
