// The system keyboard state table: 256 bytes indexed by virtual-key code.
#pragma once

#include "dormivue/types.h"

#define VK_CAPSLOCK 0x0E
#define VK_SCRLLOCK 0x1C
#define VK_NUMLOCK 0x1D

DV_BEGIN_C
// set FALSE copies the system table into table; TRUE makes table the system table,
// the lock lights following bit 0 of the lock keys' entries. 0 means failure.
DV_API BOOL WinSetKeyboardStateTable(HWND desktop, PBYTE table, BOOL set);
DV_END_C
