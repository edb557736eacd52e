// The configuration dialog template of each real module, as the platform finds it
// in the loaded library.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "dormivue/dialog.h"
#include "dormivue/host/modules.h"
#include "dormivue/inspect.h"
#include "dormivue/platform.h"
#include "frame/frame.h"

namespace {

// The id shared by items that no code looks up, such as plain labels and credits; several items of
// one dialog carry it.
constexpr ULONG unaddressed = 0xFFFFu;
constexpr const char* anyCredit = "*";  // a credit line: wording free, red only if marked

// What one control must look like. The style is not here: expectedStyle() works it out from the
// item itself.
struct ExpectedItem {
  const char* controlClass;
  ULONG id;
  const char* text;  // null: none
  bool red = false;
};

// One module's dialog: the frame's place and size, then the controls. A control's place in the
// list is part of what is tested, so a new one must go where the template has it.
struct TemplateCase {
  const char* module;
  SHORT x, y, cx, cy;
  std::vector<ExpectedItem> items;  // after the frame, in order
};

const ExpectedItem enabled{WC_BUTTON, 3001, "Module enabled"};
const ExpectedItem slider{WC_SLIDER, 4001, nullptr};
const ExpectedItem speedLabel{WC_STATIC, 4002, "Animation speed"};
const ExpectedItem moduleLine{WC_STATIC, unaddressed, "Dormivue module"};
// Has the same class and id as a label, so its text is all that tells it apart; expectedStyle()
// goes by that same text.
const ExpectedItem icon{WC_STATIC, unaddressed, "#10001"};
const ExpectedItem redCredit{WC_STATIC, unaddressed, anyCredit, true};
const ExpectedItem credit{WC_STATIC, unaddressed, anyCredit};
const ExpectedItem ok{WC_BUTTON, DID_OK, "OK"};
const ExpectedItem cancel{WC_BUTTON, DID_CANCEL, "Cancel"};

ExpectedItem spin(ULONG id) {
  return {WC_SPINBUTTON, id, nullptr};
}
ExpectedItem label(const char* text) {
  return {WC_STATIC, unaddressed, text};
}

// The table behind the tests that go through all four modules. Items shared by the dialogs come
// from the constants above, but their order is each module's own: bounce has its red credit after
// the icon, the others before OK.
const std::vector<TemplateCase>& templateCases() {
  static const std::vector<TemplateCase> cases = {
      {"tessmap",
       42,
       18,
       180,
       116,
       {spin(3002), label("Number of random points"), slider, speedLabel, moduleLine, redCredit, ok,
        cancel, enabled, icon, credit, credit}},
      {"bounce",
       54,
       -3,
       180,
       135,
       {spin(3002),
        label("Clear count"),
        slider,
        speedLabel,
        moduleLine,
        ok,
        cancel,
        enabled,
        icon,
        redCredit,
        spin(3003),
        label("Color count"),
        {WC_BUTTON, 3004, "Blank Screen First"}}},
      {"space",
       42,
       18,
       180,
       100,
       {spin(3002), label("Number of Stars"), slider, speedLabel, moduleLine, redCredit, ok, cancel,
        enabled, icon}},
      {"ledwink",
       42,
       18,
       180,
       111,
       {slider,
        speedLabel,
        moduleLine,
        redCredit,
        ok,
        cancel,
        enabled,
        icon,
        label("Blinking Pattern:"),
        {WC_COMBOBOX, 3006, nullptr}}},
  };
  return cases;
}

// Holds at most one loaded module at a time, and frees the last one even when a test stops at a
// failed assertion.
class DialogTemplate : public ::testing::Test {
 protected:
  // Replaces a value the environment may already have, so the modules of this build are the ones
  // tested.
  void SetUp() override { setenv("DORMIVUE_MODULE_PATH", DV_MODULE_DIR, 1); }
  void TearDown() override {
    if (module_ != 0) DosFreeModule(module_);
  }

  // Frees the module loaded before, so a dialog from an earlier call must not be used after the
  // next. On failure it records the reason and returns null, and a caller looping over modules
  // goes on with the next.
  const DvDialog* load(const char* name) {
    if (module_ != 0) DosFreeModule(module_);
    // Without this, a failed load could leave the freed handle behind for TearDown() to free
    // again.
    module_ = 0;
    char failName[64];
    if (DosLoadModule(failName, sizeof failName, name, &module_) != NO_ERROR) {
      ADD_FAILURE() << name << ": " << dv::loaderError();
      return nullptr;
    }
    const DvDialog* dialog = dv::findModuleDialog(module_, IDD_CONFIGURATION);
    EXPECT_NE(dialog, nullptr) << name;
    return dialog;
  }

  HMODULE module_ = 0;
};

// Gives a missing text a visible form, since a std::string cannot be made from a null pointer.
std::string textOf(const DvDialogItem& item) {
  return item.text != nullptr ? item.text : "<none>";
}

TEST_F(DialogTemplate, FrameSitsWhereEachModulePutsItWithTheSharedStyleAndText) {
  for (const TemplateCase& c : templateCases()) {
    SCOPED_TRACE(c.module);
    const DvDialog* dialog = load(c.module);
    if (dialog == nullptr) continue;
    EXPECT_EQ(dialog->id, IDD_CONFIGURATION);
    // Guards the access to items[0]. As an ASSERT it ends the whole test, not just this module's
    // turn.
    ASSERT_GE(dialog->itemCount, 1u);
    const DvDialogItem& frame = dialog->items[0];
    EXPECT_STREQ(frame.controlClass, WC_FRAME);
    EXPECT_EQ(frame.id, IDD_CONFIGURATION);
    EXPECT_EQ(frame.style,
              WS_VISIBLE | WS_CLIPSIBLINGS | WS_SAVEBITS | FS_DLGBORDER | FCF_TITLEBAR);
    EXPECT_EQ(textOf(frame), "Module configuration");
    EXPECT_EQ(frame.foregroundRgb, DV_NO_COLOUR);
    // Compared as lists, so that a failure prints all four numbers together.
    EXPECT_EQ(std::vector<SHORT>({frame.x, frame.y, frame.cx, frame.cy}),
              std::vector<SHORT>({c.x, c.y, c.cx, c.cy}));
  }
}

TEST_F(DialogTemplate, ItemsFollowTheFrameInTabOrderWithTheirTexts) {
  for (const TemplateCase& c : templateCases()) {
    SCOPED_TRACE(c.module);
    const DvDialog* dialog = load(c.module);
    if (dialog == nullptr) continue;
    // The extra one is the frame: tessmap lists 12 controls and must have 13 items. The loop below
    // relies on this count to stay inside the template.
    ASSERT_EQ(dialog->itemCount, c.items.size() + 1);
    for (size_t i = 0; i < c.items.size(); ++i) {
      SCOPED_TRACE("item " + std::to_string(i + 1));
      const DvDialogItem& item = dialog->items[i + 1];
      const ExpectedItem& want = c.items[i];
      EXPECT_STREQ(item.controlClass, want.controlClass);
      EXPECT_EQ(item.id, want.id);
      // A slider, spin button or list must have a null text, not an empty one, so this case is
      // kept apart from the string comparison.
      if (want.text == nullptr) {
        EXPECT_EQ(item.text, nullptr);
      } else if (std::string(want.text) == anyCredit) {
        EXPECT_FALSE(textOf(item).empty());
        // Only the lower 16 bits, which belong to the control's class, are compared here; the
        // window bits above them, such as WS_GROUP, are left to expectedStyle().
        EXPECT_EQ(item.style & 0xFFFFu, SS_TEXT);
      } else {
        EXPECT_EQ(textOf(item), want.text);
      }
      // Checked for each item, so a control that turns red by mistake fails as surely as a credit
      // that lost its colour.
      EXPECT_EQ(item.foregroundRgb, want.red ? 0xFF0000u : DV_NO_COLOUR);
    }
  }
}

// The style an item must have, told by its class, identity or text; 0 when this
// table does not say.
ULONG expectedStyle(const std::string& module, const DvDialogItem& item) {
  // The order of the checks matters. The speed label, the icon and the red credits are WC_STATIC
  // too, so they must be met before the general rule for that class near the end.
  const std::string cls = item.controlClass;
  const std::string text = textOf(item);
  if (cls == WC_SPINBUTTON)
    return SPBS_MASTER | SPBS_NUMERICONLY | SPBS_JUSTRIGHT | WS_GROUP | WS_TABSTOP | WS_VISIBLE;
  if (cls == WC_SLIDER)
    return SLS_VERTICAL | SLS_LEFT | SLS_SNAPTOINCREMENT | WS_GROUP | WS_TABSTOP | WS_VISIBLE;
  if (cls == WC_COMBOBOX) return CBS_DROPDOWNLIST | WS_GROUP | WS_TABSTOP | WS_VISIBLE;
  if (item.id == DID_OK) return BS_PUSHBUTTON | BS_DEFAULT | WS_TABSTOP | WS_VISIBLE;
  if (item.id == DID_CANCEL) return BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE;
  if (item.id == IDC_ENABLED) return BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP | WS_VISIBLE;
  // Has no WS_GROUP, unlike the plain labels: it stays in the group that the slider before it
  // opens.
  if (item.id == IDC_SPEED_LABEL) return SS_TEXT | WS_VISIBLE;
  if (text == "Blank Screen First") return BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE;
  if (text == "#10001") return SS_ICON | WS_GROUP | WS_VISIBLE;
  // Only bounce's red credit line opens a group of its own.
  if (item.foregroundRgb == 0xFF0000u)
    return SS_TEXT | (module == "bounce" ? WS_GROUP : 0u) | WS_VISIBLE;
  if (cls == WC_STATIC) return SS_TEXT | WS_GROUP | WS_VISIBLE;
  // An item that no rule knows then fails the comparison unless its style is 0, so a new kind of
  // control needs a rule here.
  return 0;
}

TEST_F(DialogTemplate, ControlsCarryTheirClassStyles) {
  for (const TemplateCase& c : templateCases()) {
    SCOPED_TRACE(c.module);
    const DvDialog* dialog = load(c.module);
    if (dialog == nullptr) continue;
    // Starts after the frame, whose style has its own check in the first test.
    for (ULONG i = 1; i < dialog->itemCount; ++i) {
      const DvDialogItem& item = dialog->items[i];
      SCOPED_TRACE("item " + std::to_string(i) + " " + textOf(item));
      EXPECT_EQ(item.style, expectedStyle(c.module, item));
    }
  }
}

// Checks a few items of each module rather than all. The index counts the frame as 0, so bounce's
// 13 is the last entry of its list, "Blank Screen First".
TEST_F(DialogTemplate, PositionsOfSampleItems) {
  struct Position {
    const char* module;
    size_t index;  // in the template, the frame being 0
    SHORT x, y, cx, cy;
  };
  const Position positions[] = {
      {"tessmap", 1, 125, 54, 30, 12},   // points
      {"tessmap", 6, 37, 92, 142, 9},    // red credit
      {"tessmap", 9, 11, 30, 82, 10},    // enabled
      {"tessmap", 12, 37, 75, 114, 8},   // third credit
      {"bounce", 3, 104, 7, 44, 32},     // speed
      {"bounce", 7, 58, 6, 40, 14},      // cancel
      {"bounce", 13, 12, 52, 123, 10},   // blank first
      {"space", 2, 12, 60, 73, 8},       // stars label
      {"space", 10, 12, 76, 20, 16},     // icon
      {"ledwink", 2, 103, 42, 75, 8},    // speed label
      {"ledwink", 10, 13, 24, 139, 49},  // pattern list
  };
  for (const Position& p : positions) {
    SCOPED_TRACE(std::string(p.module) + " item " + std::to_string(p.index));
    const DvDialog* dialog = load(p.module);
    if (dialog == nullptr) continue;
    // Guards the access below should a template have become shorter than the sample expects.
    ASSERT_LT(p.index, dialog->itemCount);
    const DvDialogItem& item = dialog->items[p.index];
    EXPECT_EQ(std::vector<SHORT>({item.x, item.y, item.cx, item.cy}),
              std::vector<SHORT>({p.x, p.y, p.cx, p.cy}));
  }
}

TEST_F(DialogTemplate, LookupOfAMissingTemplateOrModuleAnswersNull) {
  // Needed first: without a loaded module, the null expected next would say nothing about the
  // missing id.
  ASSERT_NE(load("space"), nullptr);
  EXPECT_EQ(dv::findModuleDialog(module_, IDD_CONFIGURATION + 1), nullptr);
  EXPECT_EQ(dv::findModuleDialog(0, IDD_CONFIGURATION), nullptr);
  // Keeps the old handle for the last lookup, while module_ goes back to 0 so that TearDown() does
  // not free it a second time.
  const HMODULE gone = module_;
  DosFreeModule(module_);
  module_ = 0;
  EXPECT_EQ(dv::findModuleDialog(gone, IDD_CONFIGURATION), nullptr);
}

}  // namespace
