// The configuration dialog's procedure: the common frame (caption, enabled check box,
// speed slider, OK and Cancel) around the module's own values from its dialog table.
#include <cstdio>
#include <cstring>

#include "frame_internal.h"

namespace frame {
namespace {

constexpr const char* captionSuffix = " configuration";
constexpr USHORT speedTickSize = 3;
constexpr USHORT slowTick = 0;
constexpr USHORT fastTick = 4;
// Bounds handles.values here and the read array in acceptValues. valueCount() holds the loops to
// it, so entries of a longer table would be neither shown nor stored.
constexpr ULONG maxDialogValues = 8;

// Valid only while the dialog is open.
struct DialogHandles {
  // Filled by initDialog and read back by acceptValues.
  HWND enabled = 0;
  HWND speed = 0;
  HWND values[maxDialogValues] = {};
};
DialogHandles handles;

// The span does not check its index, so i must stay below valueCount().
const DialogValue& dialogValue(ULONG i) {
  return moduleDefinition.dialogValues[i];
}

// With 3 table entries this gives 3, with 10 it gives 8.
ULONG valueCount() {
  const size_t count = moduleDefinition.dialogValues.size();
  return count < maxDialogValues ? static_cast<ULONG>(count) : maxDialogValues;
}

// The offset counts bytes, so it is added to a char pointer. The result refers to the live record,
// which a drawing thread may be reading, so stores go through writeShared.
LONG& fieldAt(size_t offset) {
  return *reinterpret_cast<LONG*>(static_cast<char*>(moduleDefinition.record) + offset);
}

void setCaption(HWND dialog) {
  // sizeof needs the literal here, because captionSuffix is a pointer; keep the two texts the
  // same. Each sizeof counts a terminating null, so any title that moduleTitle holds fits whole.
  char caption[sizeof moduleState.moduleTitle + sizeof " configuration"];
  std::snprintf(caption, sizeof caption, "%s%s", moduleState.moduleTitle, captionSuffix);
  WinSetWindowText(dialog, caption);
}

void setUpSpeedSlider(LONG speed) {
  WinSendMsg(handles.speed, SLM_SETTICKSIZE, MPFROM2SHORT(SMA_SETALLTICKS, speedTickSize), nullptr);
  // Positions are set and queried in increments, not pels, so the tick number is the speed itself,
  // 0 to 4.
  WinSendMsg(handles.speed, SLM_SETSLIDERINFO,
             MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE), MPFROMLONG(speed));
  WinSendMsg(handles.speed, SLM_SETSCALETEXT, MPFROMSHORT(slowTick), MPFROMP("slow"));
  WinSendMsg(handles.speed, SLM_SETSCALETEXT, MPFROMSHORT(fastTick), MPFROMP("fast"));
}

void setUpValue(HWND control, const DvSettingsField& field) {
  const LONG current = fieldAt(field.offset);
  switch (field.kind) {
    case DV_FIELD_FLAG:
      WinSendMsg(control, BM_SETCHECK, MPFROMSHORT(current), nullptr);
      break;
    case DV_FIELD_LIST:
      for (ULONG i = 0; i < field.entryCount; ++i) {
        // Inserted at position i, so an item's index in the list equals the value that the record
        // stores for it.
        WinSendMsg(control, LM_INSERTITEM, MPFROMSHORT(i), MPFROMP(field.entries[i]));
      }
      // The whole word: a stored value outside the list selects nothing.
      WinSendMsg(control, LM_SELECTITEM, MPFROMLONG(current), MPFROMSHORT(TRUE));
      break;
    default:
      // The upper limit goes first, then the lower. Both are set before the value, which then
      // meets the field's own range.
      WinSendMsg(control, SPBM_SETLIMITS, MPFROMLONG(field.high), MPFROMLONG(field.low));
      WinSendMsg(control, SPBM_SETCURRENTVALUE, MPFROMLONG(current), nullptr);
      break;
  }
}

MRESULT initDialog(HWND dialog) {
  setCaption(dialog);
  handles.enabled = WinWindowFromID(dialog, IDC_ENABLED);
  handles.speed = WinWindowFromID(dialog, IDC_SPEED);
  WinSendMsg(handles.enabled, BM_SETCHECK, MPFROMSHORT(settingsHead().enabled), nullptr);
  setUpSpeedSlider(settingsHead().speed);
  for (ULONG i = 0; i < valueCount(); ++i) {
    const DvSettingsField& field = *dialogValue(i).field;
    handles.values[i] = WinWindowFromID(dialog, field.controlId);
    setUpValue(handles.values[i], field);
  }
  // FALSE says that the focus was not moved here, which leaves it to the dialog manager.
  return MRFROMLONG(FALSE);
}

// The counterpart of setUpValue: each kind is asked in the form in which it was set.
LONG readValue(HWND control, const DvSettingsField& field) {
  switch (field.kind) {
    case DV_FIELD_FLAG:
      return SHORT1FROMMR(WinSendMsg(control, BM_QUERYCHECK, nullptr, nullptr));
    case DV_FIELD_LIST:
      // With nothing selected the answer is LIT_NONE, which is no entry's index.
      return LONGFROMMR(WinSendMsg(control, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), nullptr));
    default: {
      // Stays 0 if the query writes nothing.
      LONG read = 0;
      // A buffer length of 0 asks for the number in a LONG instead of text. SPBQ_DONOTUPDATE
      // leaves the field as the user typed it.
      WinSendMsg(control, SPBM_QUERYVALUE, MPFROMP(&read), MPFROM2SHORT(0, SPBQ_DONOTUPDATE));
      return read;
    }
  }
}

// Both ends belong to the range: with 1 to 50, the values 1 and 50 pass and 51 does not.
bool withinBounds(const DialogValue& value, LONG read) {
  return value.outOfRange == nullptr || (read >= value.field->low && read <= value.field->high);
}

void reportOutOfRange(HWND dialog, const DialogValue& value) {
  // A longer text is cut by snprintf. The casts match the %d of the module's format.
  char message[256];
  std::snprintf(message, sizeof message, value.outOfRange, static_cast<int>(value.field->low),
                static_cast<int>(value.field->high));
  WinMessageBox(HWND_DESKTOP, dialog, message, moduleState.moduleTitle, 0,
                MB_OK | MB_INFORMATION | MB_MOVEABLE);
}

// Enabled and speed are stored at once, and so is every value without a check; the
// checked ones only when all of them pass, together with the profile write.
MRESULT acceptValues(HWND dialog) {
  const LONG enabled = SHORT1FROMMR(WinSendMsg(handles.enabled, BM_QUERYCHECK, nullptr, nullptr));
  const LONG speed =
      SHORT1FROMMR(WinSendMsg(handles.speed, SLM_QUERYSLIDERINFO,
                              MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE), nullptr));
  writeShared(settingsHead().enabled, enabled);
  writeShared(settingsHead().speed, speed);
  LONG read[maxDialogValues] = {};
  for (ULONG i = 0; i < valueCount(); ++i) {
    const DialogValue& value = dialogValue(i);
    // Each control is read once, so the value checked below is the value stored.
    read[i] = readValue(handles.values[i], *value.field);
    if (value.outOfRange == nullptr) writeShared(fieldAt(value.field->offset), read[i]);
  }
  // The first value that fails ends the attempt: with the second and third out of range, only the
  // second is reported. The dialog stays open and the profile is not written.
  for (ULONG i = 0; i < valueCount(); ++i) {
    if (!withinBounds(dialogValue(i), read[i])) {
      reportOutOfRange(dialog, dialogValue(i));
      return MRFROMLONG(0);
    }
  }
  for (ULONG i = 0; i < valueCount(); ++i) {
    const DialogValue& value = dialogValue(i);
    if (value.outOfRange != nullptr) writeShared(fieldAt(value.field->offset), read[i]);
  }
  writeSettings();
  // The 1 becomes WinDlgBox's result, which configure returns to the host; Cancel gives 0.
  WinDismissDlg(dialog, 1);
  return MRFROMLONG(0);
}

MRESULT command(HWND dialog, USHORT id) {
  switch (id) {
    case DID_OK:
      return acceptValues(dialog);
    case DID_CANCEL:
      WinDismissDlg(dialog, 0);
      return MRFROMLONG(0);
    default:
      // Answered here and not handed to WinDefDlgProc, whose default for a command is to dismiss
      // the dialog.
      return MRFROMLONG(0);
  }
}

}  // namespace

MRESULT configDialogProc(HWND dialog, ULONG message, MPARAM mp1, MPARAM mp2) {
  switch (message) {
    case WM_INITDLG:
      return initDialog(dialog);
    case WM_COMMAND:
      return command(dialog, SHORT1FROMMP(mp1));
    default:
      return WinDefDlgProc(dialog, message, mp1, mp2);
  }
}

}  // namespace frame
