// Dialog services. Templates are plain data that a module registers with its
// descriptor (see module.h); the platform lays them out through a presenter.
#pragma once

#include "dormivue/types.h"

#define DID_OK 1u
#define DID_CANCEL 2u
#define DID_ERROR 0xFFFFu

// Message box styles and answers
#define MB_OK 0x0000u
#define MB_INFORMATION 0x0030u
#define MB_MOVEABLE 0x4000u
#define MBID_OK 1u
#define MBID_ERROR 0xFFFFu

// Control messages
#define BM_SETCHECK 0x0125u
#define BM_QUERYCHECK 0x0124u
#define SPBM_SETLIMITS 0x0201u
#define SPBM_SETCURRENTVALUE 0x0202u
#define SPBM_QUERYVALUE 0x0205u
#define SPBQ_DONOTUPDATE 3u
#define SLM_SETSLIDERINFO 0x0369u
#define SLM_QUERYSLIDERINFO 0x036Au
#define SLM_SETTICKSIZE 0x036Cu
#define SLM_SETSCALETEXT 0x036Du
#define SMA_SLIDERARMPOSITION 1u
#define SMA_INCREMENTVALUE 1u
#define SMA_SETALLTICKS 0xFFFFu
#define LM_INSERTITEM 0x0161u
#define LM_SELECTITEM 0x0164u
#define LM_QUERYSELECTION 0x0165u
#define LIT_FIRST (-1)
#define LIT_NONE (-1)
#define LIT_END (-1)

DV_BEGIN_C
// Returns the value given to WinDismissDlg, or DID_ERROR when the dialog cannot be shown.
DV_API ULONG WinDlgBox(HWND parent, HWND owner, PFNWP dialogProc, HMODULE module, ULONG dialogId,
                       PVOID createParams);
DV_API BOOL WinDismissDlg(HWND dialog, ULONG result);
DV_API MRESULT WinDefDlgProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2);
DV_API ULONG WinMessageBox(HWND parent, HWND owner, PCSZ text, PCSZ caption, ULONG id, ULONG style);
DV_END_C
