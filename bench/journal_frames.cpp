/*
 * Reads a journal line by line and totals one thread's DosSleep(1) calls inside a time window. It
 * first looks for the line that creates the drawing thread and takes the thread's id from it; only
 * lines after that can count as frames. Fields are found by plain text search, not by a JSON
 * parser, so the journal's exact spacing matters.
 */
#include "journal_frames.h"

#include <cstdlib>
#include <fstream>
#include <optional>

namespace bench {
namespace {

// The journal writes numbers bare and names in quotes, one object per line.
std::optional<double> numberField(const std::string& line, const std::string& key) {
  // The closing quote and colon keep "t" from matching "target" or "tid".
  const std::string marker = "\"" + key + "\":";
  const size_t at = line.find(marker);
  if (at == std::string::npos) return std::nullopt;
  const char* begin = line.c_str() + at + marker.size();
  char* end = nullptr;
  const double value = std::strtod(begin, &end);
  // strtod consumed nothing, as with a quoted value: treated like a missing field.
  if (end == begin) return std::nullopt;
  return value;
}

bool hasText(const std::string& line, const std::string& key, const std::string& value) {
  return line.find("\"" + key + "\":\"" + value + "\"") != std::string::npos;
}

}  // namespace

bool countFrames(const std::string& journalPath, double fromMillis, double toMillis,
                 FrameCount& out, std::string& error) {
  std::ifstream journal(journalPath);
  if (!journal) {
    error = "cannot read the journal " + journalPath;
    return false;
  }
  std::optional<double> drawingThread;
  std::string line;
  while (std::getline(journal, line)) {
    if (!drawingThread) {
      if (hasText(line, "op", "DosCreateThread") && hasText(line, "role", "drawing")) {
        drawingThread = numberField(line, "target");
      }
      continue;
    }
    // A missing tid or ms compares unequal to a present value, so such a line is skipped too.
    if (!hasText(line, "op", "DosSleep") || numberField(line, "tid") != drawingThread ||
        numberField(line, "ms") != 1.0) {
      continue;
    }
    const auto t = numberField(line, "t");
    const auto since = numberField(line, "since");
    if (!t || !since || *t <= fromMillis || *t > toMillis) continue;
    // Adds to whatever the caller passed in; firstMillis is set only when the count starts from 0.
    if (out.frames++ == 0) out.firstMillis = *t;
    out.lastMillis = *t;
    out.sleepMillis += *t - *since;
  }
  if (!drawingThread) {
    error = "the journal " + journalPath + " shows no drawing thread";
    return false;
  }
  return true;
}

}  // namespace bench
