// Message queues: one per platform thread that asks for one. The queues live under
// the scheduler's lock, since WinGetMsg's wait reads them.
#include "internal/message_queue.h"

#include <algorithm>
#include <deque>
#include <map>

#include "internal/reset.h"
#include "internal/scheduler.h"
#include "internal/threads.h"
#include "internal/windows.h"

namespace dv::msgq {
namespace {

constexpr size_t defaultCapacity = 256;
constexpr size_t largestCapacity = 65536;

struct Queue {
  TID owner = 0;
  size_t capacity = defaultCapacity;
  std::deque<QMSG> messages;
};

struct Queues {
  std::map<HMQ, Queue> byHandle;
  HMQ nextHandle = 1;
  sched::WaitChannel posted;
};

Queues& queues() {
  static auto* instance = new Queues;
  return *instance;
}

// Needs the scheduler lock.
HMQ queueOwnedBy(TID owner) {
  for (const auto& [handle, queue] : queues().byHandle) {
    if (queue.owner == owner) return handle;
  }
  return 0;
}

bool matches(const QMSG& message, HWND filter, ULONG first, ULONG last) {
  if (filter != 0 && message.hwnd != filter) return false;
  if (first == 0 && last == 0) return true;
  // A reversed range takes everything outside (last, first).
  return first <= last ? message.msg >= first && message.msg <= last
                       : message.msg >= first || message.msg <= last;
}

}  // namespace

HMQ queueOfCurrentThread() {
  const TID me = threads::current();
  if (me == 0) return 0;
  HMQ found = 0;
  sched::withLock([&] { found = queueOwnedBy(me); });
  return found;
}

bool post(HMQ queue, const QMSG& message) {
  bool posted = false;
  sched::withLock([&] {
    auto it = queues().byHandle.find(queue);
    if (it == queues().byHandle.end() || it->second.messages.size() >= it->second.capacity) return;
    it->second.messages.push_back(message);
    posted = true;
  });
  if (posted) sched::notifyAll(queues().posted);
  return posted;
}

void resetAll() {
  sched::withLock([] {
    queues().byHandle.clear();
    queues().nextHandle = 1;
  });
  sched::notifyAll(queues().posted);
}

}  // namespace dv::msgq

using dv::msgq::queues;

DV_EXTERN_C HMQ WinCreateMsgQueue(HAB, LONG queueSize) {
  dv::sched::enterCall("WinCreateMsgQueue");
  const TID me = dv::threads::current();
  HMQ created = 0;
  dv::sched::withLock([&] {
    if (dv::msgq::queueOwnedBy(me) != 0) return;
    dv::msgq::Queue queue;
    queue.owner = me;
    if (queueSize > 0) {
      queue.capacity = std::min(static_cast<size_t>(queueSize), dv::msgq::largestCapacity);
    }
    created = queues().nextHandle++;
    queues().byHandle[created] = std::move(queue);
  });
  return created;
}

DV_EXTERN_C BOOL WinDestroyMsgQueue(HMQ hmq) {
  dv::sched::enterCall("WinDestroyMsgQueue");
  const TID me = dv::threads::current();
  bool destroyed = false;
  dv::sched::withLock([&] {
    auto it = queues().byHandle.find(hmq);
    if (it == queues().byHandle.end() || it->second.owner != me) return;
    queues().byHandle.erase(it);
    destroyed = true;
  });
  return destroyed ? TRUE : FALSE;
}

// Without a queue there is nothing to wait for: FALSE, as for WM_QUIT.
DV_EXTERN_C BOOL WinGetMsg(HAB, PQMSG qmsg, HWND filter, ULONG first, ULONG last) {
  dv::sched::enterBlockingCall("WinGetMsg");
  if (qmsg == nullptr) return FALSE;
  *qmsg = QMSG{};
  const HMQ queue = dv::msgq::queueOfCurrentThread();
  if (queue == 0) return FALSE;
  bool got = false;
  dv::sched::waitUntil(
      queues().posted,
      [&] {
        auto it = queues().byHandle.find(queue);
        if (it == queues().byHandle.end()) return true;
        auto& messages = it->second.messages;
        for (auto m = messages.begin(); m != messages.end(); ++m) {
          if (!dv::msgq::matches(*m, filter, first, last)) continue;
          *qmsg = *m;
          messages.erase(m);
          got = true;
          return true;
        }
        return false;
      },
      dv::sched::noDeadline, "WinGetMsg");
  return got && qmsg->msg != WM_QUIT ? TRUE : FALSE;
}

// May come from a thread that is not a platform thread in real time (a host's signal
// thread); such a thread is not registered by it. A null window posts to the caller's
// own queue.
DV_EXTERN_C BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (dv::sched::isVirtual() || dv::threads::current() != 0) dv::sched::enterCall("WinPostMsg");
  const HMQ queue = hwnd == 0 ? dv::msgq::queueOfCurrentThread() : dv::windows::queueOf(hwnd);
  if (queue == 0) return FALSE;
  QMSG message{};
  message.hwnd = hwnd;
  message.msg = msg;
  message.mp1 = mp1;
  message.mp2 = mp2;
  message.time = dv::sched::currentTimeMillis();
  return dv::msgq::post(queue, message) ? TRUE : FALSE;
}
