/*
 * Writes the journal file: a header line from openJournal, then one JSON line for each Line
 * committed while the file is open. A Line gathers its fields in its own body_ without locking;
 * commit takes the journal lock, adds time and thread and writes the whole line at once, so lines
 * of several threads do not mix. The file and its first write error are shared under that lock,
 * and closeJournal reports the error.
 */
#include "internal/journal.h"

#include <atomic>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "dormivue/host/clock.h"
#include "dormivue/host/journal.h"
#include "dormivue/host/screen.h"
#include "dormivue/inspect.h"
#include "internal/scheduler.h"
#include "internal/threads.h"

namespace dv::journal {
namespace {

constexpr int formatVersion = 1;

struct JournalFile {
  std::mutex lock;
  std::FILE* file = nullptr;
  int firstError = 0;  // errno of the first write that failed, kept for the close
};

void noteWrite(JournalFile& j, bool written) {
  // EIO stands in for an errno of 0, because a firstError of 0 means that nothing failed.
  if (!written && j.firstError == 0) j.firstError = errno != 0 ? errno : EIO;
}

JournalFile& journalFile() {
  // Never destroyed: a platform thread may still use it while the process exits.
  static auto* instance = new JournalFile;
  return *instance;
}

// The length of the well-formed UTF-8 sequence at `p` (overlong forms, surrogates and
// values past U+10FFFF are not), or 0.
size_t utf8SequenceAt(const unsigned char* p) {
  const unsigned char c = p[0];
  if (c < 0x80) return 1;
  size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the second byte's range
  if (c >= 0xC2 && c <= 0xDF) {
    length = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3;
    if (c == 0xE0) low = 0xA0;
    if (c == 0xED) high = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4;
    if (c == 0xF0) low = 0x90;
    if (c == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // At the end of a string p[1] is the terminating NUL, which is below low, so a cut-off sequence
  // is refused before anything past the end is read. E0 80 fails here too, as low is A0 after E0.
  if (p[1] < low || p[1] > high) return 0;
  for (size_t i = 2; i < length; ++i) {
    if (p[i] < 0x80 || p[i] > 0xBF) return 0;
  }
  return length;
}

// JSON text is UTF-8: a byte that is not part of a well-formed sequence (a file name
// in another encoding, say) becomes U+FFFD, so that the line stays readable.
void appendEscaped(std::string& out, const char* text) {
  out += '"';
  for (const char* p = text; *p != '\0'; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c >= 0x80) {
      const size_t length = utf8SequenceAt(reinterpret_cast<const unsigned char*>(p));
      if (length == 0) {
        out += "\\ufffd";
      } else {
        out.append(p, length);
        // The loop's ++p steps over the last byte: for three bytes p moves 2 here and 1 there. A
        // refused byte moves p by 1 only, so the next byte is tested afresh.
        p += length - 1;
      }
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      out += escape;
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
}

// The comma comes first, so a member must already stand before the key: commit puts t and tid
// there, openJournal its op.
void appendKey(std::string& out, const char* key) {
  out += ',';
  appendEscaped(out, key);
  out += ':';
}

}  // namespace

std::string formatMillis(uint64_t micros) {
  char text[32];
  // The remainder is padded to three digits: 12005 gives 12.005, not 12.5.
  std::snprintf(text, sizeof text, "%" PRIu64 ".%03" PRIu64, micros / 1000, micros % 1000);
  return text;
}

// Follows the file, so that a call made with the journal off takes no lock.
std::atomic<bool> isOpen{false};

void Line::begin(const char* op) {
  body_.reserve(128);
  appendKey(body_, "op");
  appendEscaped(body_, op);
}

void Line::commit() {
  const uint32_t tid = tidSet_ ? tid_ : threads::current();
  auto& j = journalFile();
  // The clock is read under this lock, so lines stand in the file in the order in which their
  // times were read.
  std::lock_guard guard(j.lock);
  // The journal may have been closed since this Line was built; the line is then dropped.
  if (j.file == nullptr) return;
  noteWrite(j, std::fprintf(j.file, "{\"t\":%s,\"tid\":%u%s}\n",
                            formatMillis(sched::nowMicros()).c_str(), tid, body_.c_str()) >= 0);
}

void Line::addNumber(const char* key, int64_t value) {
  appendKey(body_, key);
  body_ += std::to_string(value);
}

void Line::addBool(const char* key, bool value) {
  appendKey(body_, key);
  body_ += value ? "true" : "false";
}

void Line::addText(const char* key, const char* value) {
  appendKey(body_, key);
  if (value == nullptr) {
    body_ += "null";
  } else {
    appendEscaped(body_, value);
  }
}

void Line::addHex(const char* key, const void* data, size_t size) {
  static const char digits[] = "0123456789abcdef";
  appendKey(body_, key);
  body_ += '"';
  const auto* bytes = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < size && bytes != nullptr; ++i) {
    body_ += digits[bytes[i] >> 4];
    body_ += digits[bytes[i] & 15];
  }
  body_ += '"';
}

void Line::addSince(uint64_t micros) {
  appendKey(body_, "since");
  body_ += formatMillis(micros);
}

}  // namespace dv::journal

namespace dv {

bool openJournal(const std::string& path, const JournalHeader& header, std::string& error) {
  // When this fails, a journal that is already open stays in use.
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) {
    error = "cannot write the journal " + path;
    return false;
  }
  std::string line = "{\"op\":\"journal\"";
  auto text = [&line](const char* key, const std::string& value) {
    journal::appendKey(line, key);
    journal::appendEscaped(line, value.c_str());
  };
  auto number = [&line](const char* key, int64_t value) {
    journal::appendKey(line, key);
    line += std::to_string(value);
  };
  number("version", journal::formatVersion);
  number("width", screenWidth());
  number("height", screenHeight());
  text("clock", clockMode() == ClockMode::virtualTime ? "virtual" : "real");
  number("start", virtualStartTime());
  number("cost", callCostMicros());
  text("module", header.module);
  text("settings", header.settingsHex);
  journal::appendKey(line, "pacing");
  line += header.pacing ? "true" : "false";
  text("desktop", desktopName());
  line += "}\n";
  const bool written = std::fputs(line.c_str(), file) >= 0;

  auto& j = journal::journalFile();
  // The header is in the new file before the file is published here, so no other thread's line can
  // come ahead of it.
  std::lock_guard guard(j.lock);
  if (j.file != nullptr) std::fclose(j.file);
  j.file = file;
  j.firstError = 0;
  journal::noteWrite(j, written);
  journal::isOpen.store(true, std::memory_order_release);
  return true;
}

// True when no journal was open or no write failed; error is set only when the result is false.
bool closeJournal(std::string* error) {
  auto& j = journal::journalFile();
  std::lock_guard guard(j.lock);
  if (j.file == nullptr) return true;
  // Lines may still sit in the stream's buffer, so a write error can first show in this flush or
  // in the close below.
  journal::noteWrite(j, std::fflush(j.file) == 0 && std::ferror(j.file) == 0);
  journal::noteWrite(j, std::fclose(j.file) == 0);
  j.file = nullptr;
  journal::isOpen.store(false, std::memory_order_release);
  if (j.firstError == 0) return true;
  if (error != nullptr) *error = std::strerror(j.firstError);
  return false;
}

bool journalOpen() {
  return journal::enabled();
}

}  // namespace dv
