// Loading modules, and the resources they carry.
#pragma once

#include "dormivue/types.h"

DV_BEGIN_C
// moduleName is a module name searched on the module path, or a file path when it
// holds a slash. failName receives the name that failed (up to failNameSize bytes).
DV_API APIRET DosLoadModule(PSZ failName, ULONG failNameSize, PCSZ moduleName, PHMODULE module);
// By ordinal when ordinal is nonzero, else by name.
DV_API APIRET DosQueryProcAddr(HMODULE module, ULONG ordinal, PCSZ name, PFN* address);
DV_API APIRET DosFreeModule(HMODULE module);
// Copies string id of the module's string table; maxChars counts the terminating zero.
// Returns the length copied, 0 when the string is missing.
DV_API LONG WinLoadString(HAB hab, HMODULE module, ULONG id, LONG maxChars, PSZ buffer);
DV_END_C
