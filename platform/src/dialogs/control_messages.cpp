// The control messages, acting on the state the platform keeps for each control.
#include <algorithm>

#include "dialogs/open_dialogs.h"
#include "dormivue/window.h"

namespace dv::dialogs {
namespace {

constexpr USHORT listIndexNone = 0xFFFF;  // LIT_END / LIT_NONE as a 16-bit word

MRESULT checkBoxMessage(CheckBoxState& check, ULONG msg, MPARAM mp1) {
  switch (msg) {
    case BM_SETCHECK: {
      // A two-state box is either ticked or not, whatever nonzero word it is given.
      const USHORT previous = check.checked;
      check.checked = SHORT1FROMMP(mp1) != 0 ? 1 : 0;
      return MRFROMLONG(previous);
    }
    case BM_QUERYCHECK:
      return MRFROMLONG(check.checked);
    default:
      return nullptr;
  }
}

MRESULT queryValue(SpinButtonState& spin, MPARAM mp1, MPARAM mp2) {
  LONG value = 0;
  const bool valid = spinButtonValue(spin, value);
  const bool inLimits = valid && value >= spin.lower && value <= spin.upper;
  switch (SHORT2FROMMP(mp2)) {
    case SPBQ_DONOTUPDATE:
      break;
    case SPBQ_ALWAYSUPDATE:
      value = std::clamp(valid ? value : spin.lower, spin.lower, spin.upper);
      spin.typed = std::to_string(value);
      break;
    default:  // SPBQ_UPDATEIFVALID
      if (inLimits) spin.typed = std::to_string(value);
      break;
  }
  if (LONG* out = static_cast<LONG*>(PVOIDFROMMP(mp1))) *out = value;
  return MRFROMLONG(valid ? TRUE : FALSE);
}

MRESULT spinButtonMessage(SpinButtonState& spin, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case SPBM_SETLIMITS:
      spin.upper = LONGFROMMP(mp1);
      spin.lower = LONGFROMMP(mp2);
      return MRFROMLONG(TRUE);
    case SPBM_SETCURRENTVALUE:
      // A stored value outside the limits is shown as it is, so that OK reports it.
      spin.typed = std::to_string(LONGFROMMP(mp1));
      return MRFROMLONG(TRUE);
    case SPBM_QUERYVALUE:
      return queryValue(spin, mp1, mp2);
    default:
      return nullptr;
  }
}

bool addressesArmInIncrements(MPARAM mp1) {
  return SHORT1FROMMP(mp1) == SMA_SLIDERARMPOSITION && SHORT2FROMMP(mp1) == SMA_INCREMENTVALUE;
}

MRESULT sliderMessage(SliderState& slider, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case SLM_SETTICKSIZE:
      // One length for every tick: the presenters draw them alike.
      slider.tickSize = SHORT2FROMMP(mp1);
      return MRFROMLONG(TRUE);
    case SLM_SETSLIDERINFO:
      if (!addressesArmInIncrements(mp1)) return MRFROMLONG(FALSE);
      return MRFROMLONG(moveSliderArm(slider, LONGFROMMP(mp2)) ? TRUE : FALSE);
    case SLM_QUERYSLIDERINFO:
      if (!addressesArmInIncrements(mp1)) return MRFROMLONG(0);
      return MRFROMLONG(slider.arm);
    case SLM_SETSCALETEXT: {
      const USHORT tick = SHORT1FROMMP(mp1);
      if (tick >= slider.scaleText.size()) return MRFROMLONG(FALSE);
      const char* text = static_cast<const char*>(PVOIDFROMMP(mp2));
      slider.scaleText[tick] = text != nullptr ? text : "";
      return MRFROMLONG(TRUE);
    }
    default:
      return nullptr;
  }
}

MRESULT insertItem(ListState& list, MPARAM mp1, MPARAM mp2) {
  const USHORT where = SHORT1FROMMP(mp1);
  const char* text = static_cast<const char*>(PVOIDFROMMP(mp2));
  const size_t at =
      where == listIndexNone ? list.entries.size() : std::min<size_t>(where, list.entries.size());
  list.entries.insert(list.entries.begin() + static_cast<long>(at), text != nullptr ? text : "");
  if (list.selection >= static_cast<LONG>(at)) ++list.selection;
  return MRFROMLONG(static_cast<LONG>(at));
}

MRESULT listMessage(ListState& list, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case LM_INSERTITEM:
      return insertItem(list, mp1, mp2);
    case LM_SELECTITEM: {
      // The index is taken whole: a stored word whose low half happens to name an
      // entry must not select it.
      const LONG index = LONGFROMMP(mp1);
      const bool select = SHORT1FROMMP(mp2) != 0;
      if (index == LIT_NONE || index == listIndexNone) {
        if (!select) list.selection = LIT_NONE;
        return MRFROMLONG(select ? FALSE : TRUE);
      }
      if (!select) {
        if (list.selection == index) list.selection = LIT_NONE;
        return MRFROMLONG(TRUE);
      }
      return MRFROMLONG(chooseListEntry(list, index) ? TRUE : FALSE);
    }
    case LM_QUERYSELECTION:
      // A drop-down list holds at most one selection, so LIT_FIRST finds it.
      return MRFROMLONG(list.selection);
    default:
      return nullptr;
  }
}

}  // namespace

MRESULT controlProc(HWND window, ULONG msg, MPARAM mp1, MPARAM mp2) {
  DialogControl* control = controlOfWindow(window);
  if (control == nullptr) return nullptr;
  switch (control->kind) {
    case ControlKind::checkBox:
      return checkBoxMessage(control->check, msg, mp1);
    case ControlKind::spinButton:
      return spinButtonMessage(control->spin, msg, mp1, mp2);
    case ControlKind::slider:
      return sliderMessage(control->slider, msg, mp1, mp2);
    case ControlKind::dropDownList:
      return listMessage(control->list, msg, mp1, mp2);
    default:
      return nullptr;
  }
}

}  // namespace dv::dialogs
