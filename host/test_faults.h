// The program's fault seam: faults that the tests of the host's ways out ask for by
// name in DORMIVUE_INJECT_FAULT, honoured only under DORMIVUE_TEST=1. It stays in the
// release program, whose tests use it; without those two variables each hook does
// nothing. A new fault is its name and hook here, and the hook's one call where the
// program is to fail.
#pragma once

namespace host {

bool testFaultAsked(const char* name);

// "windowCreate": the platform fails the saver window's creation.
void injectAskedPlatformFaults();

// "hostException": the host thread throws while the module still runs, as a fault in
// the host would.
void throwIfTestAsks();

// "stopSignalAtStart": SIGTERM arrives as the module starts, and is taken before this
// returns, as with a user who stops a recording at once.
void raiseStopSignalIfTestAsks();

// "stopSignalInTeardown": SIGTERM arrives while the stop-signal watcher is ending.
void raiseStopSignalInTeardownIfTestAsks();

// "syncFails": the sync of a finished output file fails, as on a failing disk.
bool syncFailsIfTestAsks();

}  // namespace host
