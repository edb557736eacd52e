// The journal: one JSON object per journalled call, appended when the call returns.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace dv::journal {

// True while the journal has a file to write to.
extern std::atomic<bool> isOpen;

inline bool enabled() {
  return isOpen.load(std::memory_order_acquire);
}

// Builds one line: {"t":MS,"tid":N,"op":"NAME",...}. `t` and `tid` are filled in
// when the line is committed (the destructor), under the journal lock. With the journal
// off, every member is an inline test and nothing more: drawing calls make thousands
// of lines a second, each after a sleep that has left the library's code cold.
class Line {
 public:
  explicit Line(const char* op) : active_(enabled()) {
    if (active_) begin(op);
  }
  ~Line() {
    if (active_) commit();
  }
  Line(const Line&) = delete;
  Line& operator=(const Line&) = delete;

  Line& field(const char* key, int64_t value) {
    if (active_) addNumber(key, value);
    return *this;
  }
  Line& field(const char* key, uint64_t value) { return field(key, static_cast<int64_t>(value)); }
  Line& field(const char* key, int32_t value) { return field(key, static_cast<int64_t>(value)); }
  Line& field(const char* key, uint32_t value) { return field(key, static_cast<int64_t>(value)); }
  Line& field(const char* key, bool value) {
    if (active_) addBool(key, value);
    return *this;
  }
  Line& field(const char* key, const char* value) {
    if (active_) addText(key, value);
    return *this;
  }
  Line& field(const char* key, const std::string& value) { return field(key, value.c_str()); }
  Line& hex(const char* key, const void* data, size_t size) {
    if (active_) addHex(key, data, size);
    return *this;
  }
  // For blocking calls: the time the call was entered.
  Line& since(uint64_t micros) {
    if (active_) addSince(micros);
    return *this;
  }
  // Overrides the thread written as `tid` (threadEnd lines of another thread).
  Line& tid(uint32_t tid) {
    tid_ = tid;
    tidSet_ = true;
    return *this;
  }

 private:
  void begin(const char* op);
  void commit();
  void addNumber(const char* key, int64_t value);
  void addBool(const char* key, bool value);
  void addText(const char* key, const char* value);
  void addHex(const char* key, const void* data, size_t size);
  void addSince(uint64_t micros);

  bool active_;
  uint32_t tid_ = 0;
  bool tidSet_ = false;
  std::string body_;
};

// Formats microseconds as milliseconds with exactly three decimals.
std::string formatMillis(uint64_t micros);

}  // namespace dv::journal
