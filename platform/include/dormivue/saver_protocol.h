// The saver protocol between a host and a module: the two exports, the function
// codes of SAVER_PROC, and the resources every module carries.
#pragma once

#include "dormivue/types.h"

#define SAVER_CONFIGURE 1u
#define SAVER_START 2u
#define SAVER_STOP 3u
#define SAVER_QUERY_NAME 4u
#define SAVER_QUERY_ENABLED 5u
#define SAVER_SET_ENABLED 6u

#define MODULESOURCE_VERSION_VALUE 0x00010002u
#define MODULESOURCE_VERSION_ORDINAL 1u
#define SAVER_PROC_ORDINAL 2u

// The module title in every module's string table; SAVER_QUERY_NAME copies it, with its
// terminating zero, into a buffer of this size.
#define IDS_TITLE 1u
#define SAVER_TITLE_SIZE 32u

// What SAVER_QUERY_ENABLED returns once it has stored the enabled word.
#define SAVER_QUERY_ENABLED_RESULT 4u

// The configuration dialog's template in every module's resources.
#define IDD_CONFIGURATION 3000u

// The result is pointer-sized: for SAVER_QUERY_NAME it is the caller's buffer address,
// which a 32-bit word held on the original platform.
typedef uintptr_t SAVERRESULT;
typedef SAVERRESULT (*PFNSAVERPROC)(ULONG functionCode, HAB anchorBlock, HWND ownerWindow,
                                    PCSZ profileApplication, PVOID data);
