// DosSetPriority: recorded per thread; in real time also applied to Linux where the
// process may undo what it applies.
//
// Mapping (relative to the process's nice value at the first use, `base`):
//   idle time        SCHED_IDLE
//   regular, level L SCHED_OTHER, nice base - L/8 (0..3 steps up)
//   time critical    SCHED_RR priority 1 + L/8 where allowed, else nice base - 4
// Nothing is applied unless a probe thread could raise its priority back (lower its
// nice value and leave SCHED_IDLE): a thread is never put where it cannot return from.
#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "dormivue/dos.h"
#include "internal/journal.h"
#include "threads/thread_registry.h"

namespace dv::sched {
namespace {

struct KernelAbilities {
  bool undoable = false;  // may lower nice and leave SCHED_IDLE
  bool realtime = false;  // may use SCHED_RR and leave it
  int baseNice = 0;
};

bool setPolicy(pid_t thread, int policy, int priority) {
  sched_param param{};
  param.sched_priority = priority;
  return sched_setscheduler(thread, policy, &param) == 0;
}

bool setNice(pid_t thread, int nice) {
  return setpriority(PRIO_PROCESS, thread, nice) == 0;
}

KernelAbilities probeAbilities() {
  KernelAbilities abilities;
  errno = 0;
  const int base = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
  abilities.baseNice = errno == 0 ? base : 0;
  // The probe runs on a thread of its own, which ends with whatever it was left at.
  // Where no thread can start (a limit on processes), nothing is applied.
  std::thread probe;
  try {
    probe = std::thread([&abilities] {
      const pid_t me = kernelThreadId();
      const int base = abilities.baseNice;
      const bool lowerNice = base > -20 && setNice(me, base - 1) && setNice(me, base);
      const bool leaveIdle = setPolicy(me, SCHED_IDLE, 0) && setPolicy(me, SCHED_OTHER, 0) &&
                             setNice(me, base - 1) && setNice(me, base);
      abilities.undoable = lowerNice && leaveIdle;
      abilities.realtime =
          abilities.undoable && setPolicy(me, SCHED_RR, 1) && setPolicy(me, SCHED_OTHER, 0);
    });
  } catch (const std::system_error&) {
    return abilities;
  }
  probe.join();
  return abilities;
}

const KernelAbilities& abilities() {
  static const KernelAbilities instance = probeAbilities();
  return instance;
}

bool kernelApplies() {
  return !isVirtual() && !state().recordOnly.load() && abilities().undoable;
}

bool applyRegular(pid_t thread, int niceSteps) {
  const bool policy = setPolicy(thread, SCHED_OTHER, 0);
  return setNice(thread, abilities().baseNice - niceSteps) && policy;
}

bool applyClass(pid_t thread, const ThreadPriority& priority) {
  switch (priority.priorityClass) {
    case PRTYC_IDLETIME:
      return setPolicy(thread, SCHED_IDLE, 0);
    case PRTYC_TIMECRITICAL:
      if (abilities().realtime) return setPolicy(thread, SCHED_RR, 1 + priority.level / 8);
      return applyRegular(thread, 4);
    default:
      return applyRegular(thread, priority.level / 8);
  }
}

const char* className(ULONG priorityClass) {
  switch (priorityClass) {
    case PRTYC_NOCHANGE:
      return "PRTYC_NOCHANGE";
    case PRTYC_IDLETIME:
      return "PRTYC_IDLETIME";
    case PRTYC_REGULAR:
      return "PRTYC_REGULAR";
    case PRTYC_TIMECRITICAL:
      return "PRTYC_TIMECRITICAL";
    case PRTYC_FOREGROUNDSERVER:
      return "PRTYC_FOREGROUNDSERVER";
    default:
      return nullptr;
  }
}

APIRET setPriority(ULONG scope, ULONG priorityClass, LONG delta, TID tid) {
  if (scope != PRTYS_THREAD) return ERROR_INVALID_SCOPE;
  if (className(priorityClass) == nullptr) return ERROR_INVALID_PCLASS;
  if (delta < PRTYD_MINIMUM || delta > PRTYD_MAXIMUM) return ERROR_INVALID_PRIORITY_DELTA;
  Guard guard;
  ThreadRecord* target = tid == 0 ? self() : findLocked(tid);
  if (target == nullptr || target->state == RunState::ended) return ERROR_INVALID_THREADID;
  if (priorityClass != PRTYC_NOCHANGE) target->priority.priorityClass = priorityClass;
  target->priority.level = std::clamp(target->priority.level + delta, 0, 31);
  applyKernelPriority(*target);
  return NO_ERROR;
}

}  // namespace

// The kernel refusing is never the caller's failure: `applied` just stays false.
void applyKernelPriority(ThreadRecord& record) {
  if (record.kernelTid == 0 || !kernelApplies()) {
    if (record.priority.applied) restoreKernelPriority(record);
    return;
  }
  record.priority.applied = applyClass(record.kernelTid, record.priority);
}

void restoreKernelPriority(ThreadRecord& record) {
  if (!record.priority.applied) return;
  applyRegular(record.kernelTid, 0);
  record.priority.applied = false;
}

}  // namespace dv::sched

DV_EXTERN_C APIRET DosSetPriority(ULONG scope, ULONG priorityClass, LONG delta, ULONG tid) {
  dv::sched::enterCall("DosSetPriority");
  const APIRET result = dv::sched::setPriority(scope, priorityClass, delta, tid);
  const char* name = dv::sched::className(priorityClass);
  dv::journal::Line("DosSetPriority")
      .field("class", name != nullptr ? std::string(name) : std::to_string(priorityClass))
      .field("delta", delta)
      .field("target", tid)
      .field("result", result);
  return result;
}

namespace dv {

void setPrioritiesRecordOnly(bool recordOnly) {
  sched::Guard guard;
  sched::state().recordOnly = recordOnly;
  for (const auto& [tid, record] : sched::state().threads) {
    if (record->state != sched::RunState::ended) sched::applyKernelPriority(*record);
  }
}

}  // namespace dv
