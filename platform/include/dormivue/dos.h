// Control-program services: threads, priorities, timing, memory.
#pragma once

#include "dormivue/errors.h"
#include "dormivue/types.h"

typedef void (*PFNTHREAD)(ULONG);

// DosCreateThread flags
#define CREATE_READY 0u
#define CREATE_SUSPENDED 1u
#define STACK_SPARSE 0u
#define STACK_COMMITTED 2u

// DosWaitThread options
#define DCWW_WAIT 0u
#define DCWW_NOWAIT 1u

// DosSetPriority scopes and classes
#define PRTYS_PROCESS 0u
#define PRTYS_PROCESSTREE 1u
#define PRTYS_THREAD 2u
#define PRTYC_NOCHANGE 0u
#define PRTYC_IDLETIME 1u
#define PRTYC_REGULAR 2u
#define PRTYC_TIMECRITICAL 3u
#define PRTYC_FOREGROUNDSERVER 4u
#define PRTYD_MINIMUM (-31)
#define PRTYD_MAXIMUM 31

// DosAllocMem flags
#define PAG_READ 0x1u
#define PAG_WRITE 0x2u
#define PAG_EXECUTE 0x4u
#define PAG_COMMIT 0x10u
#define fALLOC (PAG_READ | PAG_WRITE | PAG_COMMIT)

DV_BEGIN_C
DV_API APIRET DosCreateThread(PTID tid, PFNTHREAD start, ULONG param, ULONG flags, ULONG stackSize);
DV_API APIRET DosWaitThread(PTID tid, ULONG option);
DV_API APIRET DosSetPriority(ULONG scope, ULONG priorityClass, LONG delta, ULONG tid);
DV_API APIRET DosSleep(ULONG milliseconds);
DV_API APIRET DosBeep(ULONG frequency, ULONG milliseconds);
DV_API APIRET DosAllocMem(PPVOID base, ULONG size, ULONG flags);
DV_API APIRET DosFreeMem(PVOID base);

// The C runtime's thread start and end, as the modules' runtime offered them. The
// stack argument is ignored (the platform allocates it); the result is the thread
// identifier, or -1.
// A call that does nothing but count as one: the switch point of a loop that polls
// a flag another thread sets (virtual time must see the loop make calls).
DV_API void DvCallPoint(void);

// Names the role ("drawing", "pacing") that the calling thread's next thread creation
// writes to the journal.
DV_API void DvSetNextThreadRole(const char* role);

DV_API int _beginthread(void (*start)(void*), void* stack, unsigned stackSize, void* arg);
DV_API void _endthread(void);
DV_END_C
