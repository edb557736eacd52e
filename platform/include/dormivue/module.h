// How a module library describes itself to the platform. A module registers one
// descriptor from a load-time constructor; DosLoadModule then finds it by the
// library the descriptor lies in, and runs the init routine.
#pragma once

#include "dormivue/types.h"

typedef struct DvExport {
  ULONG ordinal;
  const char* name;
  void* address;
} DvExport;

typedef struct DvString {
  ULONG id;
  const char* text;
} DvString;

// One item of a dialog template, in dialog units relative to the frame.
typedef struct DvDialogItem {
  const char* controlClass;  // "WC_FRAME", "WC_BUTTON", "WC_STATIC", ...
  ULONG style;
  ULONG id;
  SHORT x, y, cx, cy;
  const char* text;
  ULONG foregroundRgb;  // 0xFFFFFFFF: none
} DvDialogItem;

// A slider item's control data: the increments of its two scales and their spacing in
// pels (0: spread over the slider's length). A scale of 0 increments is absent.
typedef struct DvSliderData {
  ULONG itemId;
  USHORT scale1Increments, scale1Spacing;
  USHORT scale2Increments, scale2Spacing;
} DvSliderData;

typedef struct DvDialog {
  ULONG id;
  const DvDialogItem* items;  // item 0 is the frame
  ULONG itemCount;
  const DvSliderData* sliders;  // the control data of its slider items, by item identity
  ULONG sliderCount;
} DvDialog;

// One image of an icon: 16-colour pels (colour-table indices 0..15, row 0 at the top)
// and a mask where '0' is transparent.
typedef struct DvIconImage {
  USHORT width, height;
  USHORT hotX, hotY;
  const char* pels;  // width*height characters, '0'..'9','A'..'F'; ' ' transparent
} DvIconImage;

typedef struct DvIcon {
  ULONG id;
  const DvIconImage* images;
  ULONG imageCount;
} DvIcon;

// How a settings field is edited and shown.
typedef enum DvFieldKind {
  DV_FIELD_NUMBER,   // a count or a position, low..high
  DV_FIELD_FLAG,     // 0 off, nonzero on; the dialog writes 0 or 1 (low 0, high 1)
  DV_FIELD_LIST,     // the index of an entry of `entries` (low 0, high entryCount - 1)
  DV_FIELD_VERSION,  // the record's version mark: any value but the default makes the
                     // module replace the whole record with the defaults
} DvFieldKind;

// One field of a module's settings record: a little-endian 32-bit word.
typedef struct DvSettingsField {
  const char* name;   // as `dormivue profile` shows it and `configure --set` takes it
  ULONG offset;       // byte offset in the record, a multiple of 4
  LONG low;           // the range the dialog enforces or offers, both ends included;
  LONG high;          // a stored value outside it is kept, and clamped where it is used
  LONG defaultValue;  // what a new or replaced record holds
  ULONG controlId;    // the dialog control that edits the field; 0 when none does
  DvFieldKind kind;
  const char* const* entries;  // DV_FIELD_LIST: the name of each value, 0 first; else null
  ULONG entryCount;
} DvSettingsField;

// A module's settings record as a whole: its size and every field, the common head
// (version, enabled, speed) first, in record order without gaps.
typedef struct DvSettingsTable {
  ULONG recordSize;  // bytes, 4 per field
  const DvSettingsField* fields;
  ULONG fieldCount;
} DvSettingsTable;

typedef ULONG (*DvInitRoutine)(HMODULE module, ULONG flag);

typedef struct DvModuleDescriptor {
  const DvExport* exports;
  ULONG exportCount;
  const DvString* strings;
  ULONG stringCount;
  const DvDialog* dialogs;
  ULONG dialogCount;
  const DvIcon* icons;
  ULONG iconCount;
  DvInitRoutine init;
  const DvSettingsTable* settings;  // null: the module keeps no settings record
} DvModuleDescriptor;

DV_BEGIN_C
DV_API void DvRegisterModule(const DvModuleDescriptor* descriptor);
DV_END_C
