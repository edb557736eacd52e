// The exit statuses of dormivue. Scripts and XScreenSaver read them, so they are
// fixed here and nowhere else.
#pragma once

namespace host {

constexpr int exitSuccess = 0;
constexpr int exitFailure = 1;         // the command could not do its work; said on stderr
constexpr int exitUsage = 2;           // the command line was wrong
constexpr int exitInternalError = 70;  // an exception reached main (EX_SOFTWARE)
// A recording that a stop signal cut short: this plus the signal's number, as a shell
// reports a process that the signal killed.
constexpr int exitSignalBase = 128;

}  // namespace host
