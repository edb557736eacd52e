// Message queues, per platform thread.
#pragma once

#include "dormivue/window.h"

namespace dv::msgq {

HMQ queueOfCurrentThread();  // 0 when the thread has none
bool post(HMQ queue, const QMSG& message);

}  // namespace dv::msgq
