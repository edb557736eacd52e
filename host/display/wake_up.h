// The presentation loop's own wake-up: a descriptor that the signal watcher and the
// drawing threads write to and the loop waits on beside the display's connection.
#pragma once

namespace host::display {

// Made once a run, before the loop first waits; false when the system gives no
// descriptor. A wake-up before it is made is lost: the loop looks at the signal flag
// before every wait.
bool makeWakeUp();
// Safe from any thread, a no-op before makeWakeUp: no display request, no SDL call.
void wakePresentationLoop();
int wakeUpDescriptor();
// Whether a wake-up came since the last take.
bool takeWakeUp();
// A screen change wakes the loop only while it listens for changes: a loop that will
// look at the screen at its next refresh anyway needs no wake-up for each change.
void wakeForScreenChange();
void listenForScreenChanges(bool listen);

}  // namespace host::display
