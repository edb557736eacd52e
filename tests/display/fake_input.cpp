/*
 * Fills a table of three named inputs, each a function that queues XTest events on the connection
 * it is given. None of them flushes, so the caller must flush or sync before counting on the
 * server having them.
 */
#include "fake_input.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace dvtest {

const FakeInput fakeInputs[3] = {
    {"key",
     [](Display* x) {
       const KeyCode a = XKeysymToKeycode(x, XK_a);
       XTestFakeKeyEvent(x, a, True, 0);
       XTestFakeKeyEvent(x, a, False, 0);
     }},
    {"button",
     [](Display* x) {
       XTestFakeButtonEvent(x, 1, True, 0);
       XTestFakeButtonEvent(x, 1, False, 0);
     }},
    {"motion",
     [](Display* x) {
       XTestFakeMotionEvent(x, 0, 500, 400, 0);
       XTestFakeMotionEvent(x, 0, 530, 430, 0);
     }},
};

}  // namespace dvtest
