#include "dialogs/dialog_layout.h"

namespace host {
namespace {

// Both edges are converted, so that items that share an edge in dialog units share
// it in pels.
int pelsAcross(int units, CharacterBox box) {
  return (units * box.width + 2) / 4;
}
int pelsUp(int units, CharacterBox box) {
  return (units * box.height + 4) / 8;
}

}  // namespace

PelRect dialogArea(const DvDialog& dialog, CharacterBox box) {
  const DvDialogItem& frame = dialog.items[0];
  return {0, 0, pelsAcross(frame.cx, box), pelsUp(frame.cy, box)};
}

PelRect itemArea(const DvDialog& dialog, const DvDialogItem& item, CharacterBox box) {
  const int frameHeight = dialog.items[0].cy;
  const int left = pelsAcross(item.x, box);
  const int right = pelsAcross(item.x + item.cx, box);
  const int top = pelsUp(frameHeight - (item.y + item.cy), box);
  const int bottom = pelsUp(frameHeight - item.y, box);
  return {left, top, right - left, bottom - top};
}

}  // namespace host
