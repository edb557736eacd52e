// Dialog units to pels. A dialog unit is a quarter of the font's average character
// width across and an eighth of its height up; templates count y up from the frame's
// lower edge, screens count it down from the top.
#pragma once

#include "dormivue/module.h"

namespace host {

struct CharacterBox {
  int width = 0;   // the average character width, pels
  int height = 0;  // the line height, pels
};

struct PelRect {
  int x = 0;  // from the dialog's left edge
  int y = 0;  // from the dialog's top edge, down
  int width = 0;
  int height = 0;
  bool operator==(const PelRect&) const = default;
};

// The client area: the frame item's size.
PelRect dialogArea(const DvDialog& dialog, CharacterBox box);
// An item after the frame, in the client area.
PelRect itemArea(const DvDialog& dialog, const DvDialogItem& item, CharacterBox box);

}  // namespace host
