// Basic types of the platform. The original's 32-bit words stay 32 bits here, so that
// stored records keep their byte layout; what carries a pointer is pointer-sized.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define DV_EXTERN_C extern "C"
#define DV_BEGIN_C extern "C" {
#define DV_END_C }
#else
#define DV_EXTERN_C
#define DV_BEGIN_C
#define DV_END_C
#endif

#define DV_API __attribute__((visibility("default")))

typedef uint32_t ULONG;
typedef int32_t LONG;
typedef uint16_t USHORT;
typedef int16_t SHORT;
typedef uint8_t BYTE;
typedef uint32_t BOOL;
typedef char CHAR;
typedef ULONG APIRET;

typedef ULONG* PULONG;
typedef LONG* PLONG;
typedef BYTE* PBYTE;
typedef void* PVOID;
typedef void** PPVOID;
typedef char* PSZ;
typedef const char* PCSZ;

// Handles are small numbers from the platform's tables.
typedef ULONG HAB;
typedef ULONG HMQ;
typedef ULONG HWND;
typedef ULONG HPS;
typedef ULONG HMODULE;
typedef ULONG HINI;
typedef ULONG TID;
typedef HMODULE* PHMODULE;
typedef TID* PTID;

// Pointer-sized on this platform: the 32-bit original stored addresses in them.
typedef void* MPARAM;
typedef void* MRESULT;

#define TRUE 1u
#define FALSE 0u

typedef struct POINTL {
  LONG x;
  LONG y;
} POINTL;
typedef POINTL* PPOINTL;

// Right and top edges are excluded.
typedef struct RECTL {
  LONG xLeft;
  LONG yBottom;
  LONG xRight;
  LONG yTop;
} RECTL;
typedef RECTL* PRECTL;

typedef MRESULT (*PFNWP)(HWND, ULONG, MPARAM, MPARAM);
typedef APIRET (*PFN)(void);

#define MPFROMLONG(l) ((MPARAM)(intptr_t)(LONG)(l))
#define MPFROMP(p) ((MPARAM)(p))
#define MPFROMSHORT(s) ((MPARAM)(uintptr_t)(USHORT)(s))
#define MPFROM2SHORT(s1, s2) \
  ((MPARAM)(uintptr_t)(((ULONG)(USHORT)(s1)) | (((ULONG)(USHORT)(s2)) << 16)))
#define LONGFROMMP(mp) ((LONG)(intptr_t)(mp))
#define ULONGFROMMP(mp) ((ULONG)(uintptr_t)(mp))
#define SHORT1FROMMP(mp) ((USHORT)(uintptr_t)(mp))
#define SHORT1FROMMR(mr) ((USHORT)(uintptr_t)(mr))
#define SHORT2FROMMP(mp) ((USHORT)((uintptr_t)(mp) >> 16))
#define PVOIDFROMMP(mp) ((PVOID)(mp))
#define MRFROMLONG(l) ((MRESULT)(intptr_t)(LONG)(l))
#define LONGFROMMR(mr) ((LONG)(intptr_t)(mr))
