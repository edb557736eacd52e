/*
 * Points descriptor 2 at a memory file while the capture lasts; restore, shared by take and the
 * destructor, puts the old descriptor back and reads out the file.
 */
#include "display/stderr_capture.h"

#include <sys/mman.h>
#include <unistd.h>

namespace host::display {

// A memory file never fills and never blocks the writer, as a pipe nobody reads would.
StderrCapture::StderrCapture() {
  held_ = memfd_create("dormivue-stderr", MFD_CLOEXEC);
  saved_ = held_ >= 0 ? dup(STDERR_FILENO) : -1;
  if (saved_ < 0 || dup2(held_, STDERR_FILENO) < 0) {
    if (saved_ >= 0) close(saved_);
    if (held_ >= 0) close(held_);
    saved_ = held_ = -1;
  }
}

std::string StderrCapture::restore() {
  // Either the capture never started or take has already run; the destructor then has nothing to
  // pass on.
  if (saved_ < 0) return "";
  dup2(saved_, STDERR_FILENO);
  close(saved_);
  saved_ = -1;
  std::string text;
  char buffer[4096];
  for (off_t at = 0;;) {
    // pread works from its own offset, because the file's position stands where the writers left
    // it.
    const ssize_t got = pread(held_, buffer, sizeof buffer, at);
    if (got <= 0) break;
    text.append(buffer, static_cast<size_t>(got));
    at += got;
  }
  close(held_);
  held_ = -1;
  return text;
}

std::string StderrCapture::take() {
  return restore();
}

StderrCapture::~StderrCapture() {
  const std::string text = restore();
  if (!text.empty()) {
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, text.data(), text.size());
  }
}

}  // namespace host::display
