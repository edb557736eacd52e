// The user profile: binary entries under an application name and a key.
#pragma once

#include "dormivue/types.h"

#define HINI_USERPROFILE ((HINI)0xFFFFFFFFu)
#define HINI_SYSTEMPROFILE ((HINI)0xFFFFFFFEu)

DV_BEGIN_C
// Only HINI_USERPROFILE is served. Application and key must be non-empty strings.
// On entry *size is the buffer's size; on success it holds the bytes delivered. An entry
// larger than the buffer is not cut: the call fails as for a missing entry, and *size is
// left as given. A null buffer is allowed only with a size of 0.
DV_API BOOL PrfQueryProfileData(HINI hini, PCSZ app, PCSZ key, PVOID buffer, PULONG size);
// Replaces the entry whole, in one atomic step. data must not be null (entries are never
// deleted through this call); a size of 0 stores an empty entry.
DV_API BOOL PrfWriteProfileData(HINI hini, PCSZ app, PCSZ key, const void* data, ULONG size);
DV_END_C
