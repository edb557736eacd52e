// The journal: one JSON object per journalled call, appended when the call returns.
#pragma once

#include <cstdint>
#include <string>

namespace dv::journal {

bool enabled();

// Builds one line: {"t":MS,"tid":N,"op":"NAME",...}. `t` and `tid` are filled in
// when the line is committed (the destructor), under the journal lock.
class Line {
 public:
  explicit Line(const char* op);
  ~Line();
  Line(const Line&) = delete;
  Line& operator=(const Line&) = delete;

  Line& field(const char* key, int64_t value);
  Line& field(const char* key, uint64_t value) { return field(key, static_cast<int64_t>(value)); }
  Line& field(const char* key, int32_t value) { return field(key, static_cast<int64_t>(value)); }
  Line& field(const char* key, uint32_t value) { return field(key, static_cast<int64_t>(value)); }
  Line& field(const char* key, bool value);
  Line& field(const char* key, const char* value);
  Line& field(const char* key, const std::string& value) { return field(key, value.c_str()); }
  Line& hex(const char* key, const void* data, size_t size);
  // For blocking calls: the time the call was entered.
  Line& since(uint64_t micros);
  // Overrides the thread written as `tid` (threadEnd lines of another thread).
  Line& tid(uint32_t tid);

 private:
  bool active_;
  uint32_t tid_ = 0;
  bool tidSet_ = false;
  std::string body_;
};

// Formats microseconds as milliseconds with exactly three decimals.
std::string formatMillis(uint64_t micros);

}  // namespace dv::journal
