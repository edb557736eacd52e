/*
 * Routes the platform's messages to stderr or, while a HeldPlatformMessages lives, into a queue
 * that its destructor prints and drop() empties; one lock guards both the flag and the queue.
 */
#include "platform_messages.h"

#include <cstdio>
#include <mutex>

#include "dormivue/host/messages.h"

namespace host {
namespace {

std::mutex heldLock;
bool holding = false;
std::vector<std::string> held;

void print(const std::string& message) {
  std::fprintf(stderr, "dormivue: %s\n", message.c_str());
}

}  // namespace

void showPlatformMessages() {
  dv::setMessageSink([](const std::string& message) {
    std::lock_guard guard(heldLock);
    if (holding) {
      held.push_back(message);
    } else {
      print(message);
    }
  });
}

HeldPlatformMessages::HeldPlatformMessages() {
  std::lock_guard guard(heldLock);
  holding = true;
}

HeldPlatformMessages::~HeldPlatformMessages() {
  std::lock_guard guard(heldLock);
  // Printed under the lock, so that a line arriving meanwhile waits and comes out after the held
  // ones.
  for (const std::string& message : held) print(message);
  held.clear();
  holding = false;
}

void HeldPlatformMessages::drop() {
  std::lock_guard guard(heldLock);
  held.clear();
}

}  // namespace host
