// The host's message sink.
#include <mutex>

#include "dormivue/host/messages.h"
#include "internal/messages.h"

namespace dv {
namespace {

struct Sink {
  std::mutex lock;
  std::function<void(const std::string&)> take;
};

Sink& sink() {
  static Sink instance;
  return instance;
}

}  // namespace

void setMessageSink(std::function<void(const std::string& message)> take) {
  std::lock_guard guard(sink().lock);
  sink().take = std::move(take);
}

namespace messages {

// Under the sink's lock, so that a sink being replaced is never called once it is gone.
void report(const std::string& message) {
  std::lock_guard guard(sink().lock);
  if (sink().take) sink().take(message);
}

}  // namespace messages
}  // namespace dv
