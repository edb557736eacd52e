/*
 * Redraws one status line on stderr in place, at most four times a second, and erases it when the
 * object is destroyed.
 */
#include "recorder/progress_line.h"

#include <unistd.h>

#include <cstdio>

namespace host {
namespace {

// Short recordings finish before a progress line would help.
constexpr auto quietStart = std::chrono::seconds(1);
constexpr auto refresh = std::chrono::milliseconds(250);

}  // namespace

ProgressLine::ProgressLine(std::string what)
    : what_(std::move(what)),
      terminal_(isatty(STDERR_FILENO) != 0),
      started_(std::chrono::steady_clock::now()) {}

void ProgressLine::update(double doneSeconds, double totalSeconds) {
  if (!terminal_) return;
  const auto now = std::chrono::steady_clock::now();
  // shown_ guards lastShown_, which means nothing before the first line is drawn.
  if (now - started_ < quietStart || (shown_ && now - lastShown_ < refresh)) return;
  lastShown_ = now;
  shown_ = true;
  // The carriage return goes back to the line's start, and the escape sequence clears what a
  // longer earlier text left behind. A total of 0 shows as 100%.
  std::fprintf(stderr, "\r%s: %.1f of %.0f s (%.0f%%)\x1b[K", what_.c_str(), doneSeconds,
               totalSeconds, totalSeconds > 0 ? 100.0 * doneSeconds / totalSeconds : 100.0);
  std::fflush(stderr);
}

ProgressLine::~ProgressLine() {
  if (shown_) std::fprintf(stderr, "\r\x1b[K");
}

}  // namespace host
