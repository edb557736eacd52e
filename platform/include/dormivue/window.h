// Window-manager services: anchor blocks, message queues, window classes, windows.
#pragma once

#include "dormivue/types.h"

// Declares the window calls and the constants they take. A thread gets an anchor block from
// WinInitialize, then a message queue, and registers a class whose window procedure receives the
// messages of its windows. WinGetMsg fills a QMSG and WinDispatchMsg hands it to that procedure,
// which passes what it does not handle to WinDefWindowProc. Teardown runs in reverse: windows,
// queue, anchor block.
#define HWND_DESKTOP ((HWND)1)
#define HWND_OBJECT ((HWND)2)
// This and HWND_BOTTOM are places in the stacking order, meant for the `behind` arguments, not
// windows to send messages to.
#define HWND_TOP ((HWND)3)
#define HWND_BOTTOM ((HWND)4)

// Window styles
#define WS_VISIBLE 0x80000000u
#define WS_DISABLED 0x40000000u
#define WS_CLIPCHILDREN 0x20000000u
#define WS_CLIPSIBLINGS 0x10000000u
#define WS_SAVEBITS 0x04000000u
#define WS_GROUP 0x00010000u
#define WS_TABSTOP 0x00020000u

// WinSetWindowPos flags
#define SWP_SIZE 0x0001u
#define SWP_MOVE 0x0002u
#define SWP_ZORDER 0x0004u
#define SWP_SHOW 0x0008u
#define SWP_HIDE 0x0010u

// Messages
#define WM_NULL 0x0000u
#define WM_CREATE 0x0001u
#define WM_DESTROY 0x0002u
#define WM_COMMAND 0x0020u
#define WM_PAINT 0x0023u
#define WM_QUIT 0x002Au
#define WM_CLOSE 0x0029u
#define WM_INITDLG 0x003Bu
#define WM_CONTROL 0x0030u
// Messages private to a window class are numbered from here up, clear of the system's own.
#define WM_USER 0x1000u

// WinQuerySysValue
#define SV_CXSCREEN 20
#define SV_CYSCREEN 21

// WinAlarm styles
#define WA_WARNING 0u
#define WA_NOTE 1u
#define WA_ERROR 2u

typedef struct QMSG {
  HWND hwnd;
  ULONG msg;
  MPARAM mp1;
  MPARAM mp2;
  ULONG time;
  POINTL ptl;
  ULONG reserved;
} QMSG;
typedef QMSG* PQMSG;

DV_BEGIN_C
DV_API HAB WinInitialize(ULONG options);
DV_API BOOL WinTerminate(HAB hab);
DV_API HMQ WinCreateMsgQueue(HAB hab, LONG queueSize);
DV_API BOOL WinDestroyMsgQueue(HMQ hmq);
// Returns FALSE when the message is WM_QUIT.
DV_API BOOL WinGetMsg(HAB hab, PQMSG qmsg, HWND filter, ULONG first, ULONG last);
DV_API MRESULT WinDispatchMsg(HAB hab, PQMSG qmsg);
DV_API BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// Returns the window procedure's result, so the caller waits for it; WinPostMsg only queues the
// message and reports whether that worked.
DV_API MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

DV_API BOOL WinRegisterClass(HAB hab, PCSZ className, PFNWP windowProc, ULONG classStyle,
                             ULONG windowWords);
DV_API HWND WinCreateWindow(HWND parent, PCSZ className, PCSZ text, ULONG style, LONG x, LONG y,
                            LONG cx, LONG cy, HWND owner, HWND behind, ULONG id, PVOID ctlData,
                            PVOID presParams);
DV_API BOOL WinDestroyWindow(HWND hwnd);
DV_API MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// Pair each space obtained here with a WinReleasePS.
DV_API HPS WinGetPS(HWND hwnd);
DV_API BOOL WinReleasePS(HPS hps);
// The flags choose which arguments count: x and y need SWP_MOVE, cx and cy SWP_SIZE, and behind
// SWP_ZORDER.
DV_API BOOL WinSetWindowPos(HWND hwnd, HWND behind, LONG x, LONG y, LONG cx, LONG cy, ULONG flags);
DV_API LONG WinQuerySysValue(HWND desktop, LONG index);
DV_API BOOL WinAlarm(HWND desktop, ULONG style);
DV_API ULONG WinGetCurrentTime(HAB hab);
DV_API BOOL WinFillRect(HPS hps, const RECTL* rect, LONG colour);
DV_API HWND WinWindowFromID(HWND parent, ULONG id);
DV_API BOOL WinSetWindowText(HWND hwnd, PCSZ text);
DV_END_C
