// Dialog services. Templates are plain data that a module registers with its
// descriptor (see module.h); the platform lays them out through a presenter.
#pragma once

#include "dormivue/types.h"

#define DID_OK 1u
#define DID_CANCEL 2u
#define DID_ERROR 0xFFFFu

// Control classes, as a template's items name them
#define WC_FRAME "WC_FRAME"
#define WC_BUTTON "WC_BUTTON"
#define WC_STATIC "WC_STATIC"
#define WC_SLIDER "WC_SLIDER"
#define WC_SPINBUTTON "WC_SPINBUTTON"
#define WC_COMBOBOX "WC_COMBOBOX"

// Class styles: the low 16 bits of an item's style, below the WS_* ones. A template's
// frame also carries its FCF_* creation flags there, clear of its FS_* bits.
#define FS_DLGBORDER 0x0008u
#define FCF_TITLEBAR 0x0100u
#define BS_PUSHBUTTON 0x0000u
#define BS_AUTOCHECKBOX 0x0002u
#define BS_PRIMARYSTYLES 0x000Fu
#define BS_DEFAULT 0x0400u
#define SS_TEXT 0x0001u
#define SS_ICON 0x0003u  // the item's text names the icon: "#" and its identity
#define SLS_VERTICAL 0x0001u
#define SLS_LEFT 0x0002u
#define SLS_SNAPTOINCREMENT 0x0004u
#define SPBS_MASTER 0x0001u
#define SPBS_NUMERICONLY 0x0002u
#define SPBS_JUSTRIGHT 0x0004u
#define CBS_DROPDOWNLIST 0x0004u

// The identity of the items that nothing addresses
#define DID_UNADDRESSED 0xFFFFu
// DvDialogItem.foregroundRgb of an item that keeps its default colour
#define DV_NO_COLOUR 0xFFFFFFFFu

// Message box styles and answers
#define MB_OK 0x0000u
#define MB_INFORMATION 0x0030u
#define MB_MOVEABLE 0x4000u
#define MBID_OK 1u
#define MBID_ERROR 0xFFFFu

// WM_COMMAND's source, in the high half of its second parameter
#define CMDSRC_PUSHBUTTON 1u
#define CMDSRC_OTHER 0u

// Control messages
#define BM_SETCHECK 0x0125u
#define BM_QUERYCHECK 0x0124u
#define SPBM_SETLIMITS 0x0201u
#define SPBM_SETCURRENTVALUE 0x0202u
#define SPBM_QUERYVALUE 0x0205u
#define SPBQ_UPDATEIFVALID 0u
#define SPBQ_ALWAYSUPDATE 1u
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
