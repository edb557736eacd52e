// Each module's configuration dialog, driven by a script of user actions through the
// real module libraries: what it shows, what OK stores, what it refuses and says.
#include <optional>

#include "dialogs/scripted_presenter.h"
#include "module_fixture.h"

namespace {

using host::UserAction;

// Control numbers are unique within one dialog only: 3002 is the number of points, lines or stars,
// depending on the module. The enabled box and the speed slider have the same number in each
// dialog that uses them here.
constexpr ULONG idEnabled = 3001, idSpeed = 4001, idPoints = 3002, idLineCount = 3002,
                idColourRun = 3003, idBlankFirst = 3004, idStarCount = 3002, idPattern = 3006;
// First word of each record. Enabled and speed follow it, then the values of the particular
// module.
constexpr uint32_t version = 0x00010002;

UserAction type(ULONG control, std::string text) {
  return UserAction::type(control, std::move(text));
}
UserAction check(ULONG control, bool ticked) {
  return UserAction::tick(control, ticked);
}
UserAction slide(LONG tick) {
  return UserAction::moveSlider(idSpeed, tick);
}
// Entries count from 0, so 3 is Walking One. A list with nothing selected is stored as -1, which
// reads back as 0xFFFFFFFF.
UserAction choose(LONG entry) {
  return UserAction::choose(idPattern, entry);
}
// The Enter key and a press of OK are separate actions, and the cases use both to accept a dialog.
// Escape and Cancel are paired in the same way.
const UserAction enter = UserAction::enterKey();
const UserAction escape = UserAction::escapeKey();
const UserAction pressOk = UserAction::press(DID_OK);
const UserAction pressCancel = UserAction::press(DID_CANCEL);

// The texts are compared in full, down to the punctuation: this one ends without an exclamation
// mark, the others have one.
const char* const pointsMessage = "Sorry, but the number of points must be between 5 and 125";
const char* const linesMessage =
    "Sorry, but the number of lines displayed must be between 1 and 100!";
// The line count is checked before the colour run. With both at 0 an OK shows only linesMessage;
// this one appears at the next OK, once the line count is right.
const char* const colourMessage =
    "Sorry, but the number of lines that are displayed in the same color must be between 1 "
    "and 50!";
const char* const starsMessage = "Sorry, but the number of stars must be between 1 and 50!";

struct DialogCase {
  const char* label;
  const char* module;
  const char* title;
  std::vector<uint32_t> storedBefore;  // empty: the defaults are written at load
  std::vector<UserAction> actions;
  // 1 once an OK has been accepted, 0 when the dialog was cancelled, even if refused OKs came
  // before.
  ULONG result;
  std::vector<std::string> messages;  // each shown under the module's title
  // Compared after a cancel as well, when it must still be the record from before the dialog or
  // the defaults written at load.
  std::vector<uint32_t> storedAfter;
};

// Names a failing case by its label instead of dumping the bytes of the structure.
void PrintTo(const DialogCase& c, std::ostream* os) {
  *os << c.label;
}

// The limits are tried on both sides: 5 and 125 points are stored, 4 and 126 are refused. A stored
// value out of range, such as 200 points, is refused at OK as well, although the user never
// touched it.
const std::vector<DialogCase>& dialogCases() {
  // Some numbers are chosen for what is left when they are cut short. 4294967301 is 2^32 + 5 and
  // would pass as 5 points in 32 bits. 65536 has a low half of 0, so the enabled box shows
  // cleared, while 65539 has a low half of 3 and still must not select entry 3.
  static const std::vector<DialogCase> cases = {
      {"tessmap OK keeps the defaults",
       "tessmap",
       "Tessmap",
       {},
       {enter},
       1,
       {},
       {version, 1, 4, 60}},
      {"tessmap 5 points",
       "tessmap",
       "Tessmap",
       {},
       {type(idPoints, "5"), pressOk},
       1,
       {},
       {version, 1, 4, 5}},
      {"tessmap 125 points",
       "tessmap",
       "Tessmap",
       {},
       {type(idPoints, "125"), enter},
       1,
       {},
       {version, 1, 4, 125}},
      {"tessmap 4 points",
       "tessmap",
       "Tessmap",
       {},
       {type(idPoints, "4"), enter, escape},
       0,
       {pointsMessage},
       {version, 1, 4, 60}},
      {"tessmap 126 points, then 100",
       "tessmap",
       "Tessmap",
       {},
       {type(idPoints, "126"), enter, type(idPoints, "100"), enter},
       1,
       {pointsMessage},
       {version, 1, 4, 100}},
      {"tessmap a number beyond 32 bits",
       "tessmap",
       "Tessmap",
       {},
       {type(idPoints, "4294967301"), enter, pressCancel},
       0,
       {pointsMessage},
       {version, 1, 4, 60}},
      {"tessmap an emptied field",
       "tessmap",
       "Tessmap",
       {},
       {type(idPoints, ""), enter, escape},
       0,
       {pointsMessage},
       {version, 1, 4, 60}},
      {"tessmap stored 200 points is refused until changed",
       "tessmap",
       "Tessmap",
       {version, 1, 4, 200},
       {enter, type(idPoints, "7"), enter},
       1,
       {pointsMessage},
       {version, 1, 4, 7}},
      {"slider at the bottom tick",
       "tessmap",
       "Tessmap",
       {},
       {slide(0), enter},
       1,
       {},
       {version, 1, 0, 60}},
      {"slider at the top tick",
       "bounce",
       "Caromel",
       {},
       {slide(4), enter},
       1,
       {},
       {version, 1, 4, 32, 10, 0}},
      {"enabled cleared",
       "space",
       "Astrevo",
       {},
       {check(idEnabled, 0), enter},
       1,
       {},
       {version, 0, 4, 32}},
      {"enabled 65536 shows cleared and stores 0",
       "space",
       "Astrevo",
       {version, 65536, 4, 32},
       {enter},
       1,
       {},
       {version, 0, 4, 32}},
      {"enabled 5 shows ticked and stores 1",
       "space",
       "Astrevo",
       {version, 5, 4, 32},
       {enter},
       1,
       {},
       {version, 1, 4, 32}},
      {"bounce lines 0 and colours 0: only the lines",
       "bounce",
       "Caromel",
       {},
       {type(idLineCount, "0"), type(idColourRun, "0"), enter, escape},
       0,
       {linesMessage},
       {version, 1, 2, 32, 10, 0}},
      {"bounce lines 100 and colours 51",
       "bounce",
       "Caromel",
       {},
       {type(idLineCount, "100"), type(idColourRun, "51"), enter, escape},
       0,
       {colourMessage},
       {version, 1, 2, 32, 10, 0}},
      {"bounce one message per OK until both are right",
       "bounce",
       "Caromel",
       {},
       {type(idLineCount, "0"), type(idColourRun, "0"), check(idBlankFirst, 1), enter,
        type(idLineCount, "100"), enter, type(idColourRun, "50"), enter},
       1,
       {linesMessage, colourMessage},
       {version, 1, 2, 100, 50, 1}},
      {"space 50 stars",
       "space",
       "Astrevo",
       {},
       {type(idStarCount, "50"), enter},
       1,
       {},
       {version, 1, 4, 50}},
      {"space 51 stars never reach the record",
       "space",
       "Astrevo",
       {},
       {type(idStarCount, "51"), enter, type(idStarCount, "0"), enter, escape},
       0,
       {starsMessage, starsMessage},
       {version, 1, 4, 32}},
      {"ledwink Walking One",
       "ledwink",
       "Ledwink",
       {version, 1, 4, 0},
       {choose(3), enter},
       1,
       {},
       {version, 1, 4, 3}},
      {"ledwink stored 7 selects nothing and stores -1",
       "ledwink",
       "Ledwink",
       {version, 1, 4, 7},
       {enter},
       1,
       {},
       {version, 1, 4, 0xFFFFFFFFu}},
      {"ledwink stored 65539 does not select entry 3",
       "ledwink",
       "Ledwink",
       {version, 1, 4, 65539},
       {enter},
       1,
       {},
       {version, 1, 4, 0xFFFFFFFFu}},
      {"cancel after changes",
       "ledwink",
       "Ledwink",
       {},
       {choose(0), slide(1), pressCancel},
       0,
       {},
       {version, 1, 4, 3}},
  };
  return cases;
}

class ConfigDialog : public ModuleTest, public ::testing::WithParamInterface<DialogCase> {
 protected:
  void TearDown() override {
    // The presenter is a local of the test body and is already destroyed when this runs, so the
    // platform must let go of it before the rest of the teardown.
    dv::setDialogPresenter(nullptr);
    ModuleTest::TearDown();
  }

  // Runs the module's dialog through the script; loads the module first.
  ULONG configure(const char* module, host::ScriptedPresenter& presenter) {
    dv::setDialogPresenter(&presenter);
    // A test that needs the module earlier, for example to set a fault after loading, loads it
    // itself, and this leaves it alone.
    if (module_ == 0) load(module);
    return static_cast<ULONG>(call(SAVER_CONFIGURE));
  }
};

TEST_P(ConfigDialog, StoresWhatOkAcceptsAndSaysWhatItRefuses) {
  const DialogCase& c = GetParam();
  // The profile is keyed by the title and not by the library's name: bounce keeps its record under
  // Caromel.
  if (!c.storedBefore.empty()) store(c.title, words(c.storedBefore));
  host::ScriptedPresenter presenter(c.actions);
  EXPECT_EQ(configure(c.module, presenter), c.result) << dv::lastDialogError();
  // front() is evaluated only when the check fails, and then the list has at least one entry.
  EXPECT_TRUE(presenter.problems().empty()) << presenter.problems().front();
  ASSERT_EQ(presenter.captions().size(), 1u);
  EXPECT_EQ(presenter.captions()[0], std::string(c.title) + " configuration");
  // Stops the test on a different count, so the loop below can index both lists with i.
  ASSERT_EQ(presenter.messageBoxes().size(), c.messages.size());
  for (size_t i = 0; i < c.messages.size(); ++i) {
    const host::MessageBoxRecord& box = presenter.messageBoxes()[i];
    EXPECT_EQ(box.text, c.messages[i]);
    EXPECT_EQ(box.caption, c.title);
    EXPECT_EQ(box.style, 0x4030u);
    EXPECT_TRUE(box.overDialog);
  }
  // Checks the bytes in the profile, so a value that reached only the module's memory does not
  // count.
  EXPECT_EQ(stored(c.title), words(c.storedAfter));
}

INSTANTIATE_TEST_SUITE_P(Cases, ConfigDialog, ::testing::ValuesIn(dialogCases()),
                         [](const auto& info) {
                           // Test names may not contain spaces or punctuation, so "tessmap 5
                           // points" becomes tessmap5points. Labels must still differ once those
                           // characters are gone.
                           std::string name;
                           for (const char c : std::string(info.param.label)) {
                             // isalnum is defined only for values of an unsigned char, and a plain
                             // char may be negative.
                             if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                           }
                           return name;
                         });

// What the dialog shows at start-up, for the presenters to draw.
class SnapshotPresenter : public host::ScriptedPresenter {
 public:
  using ScriptedPresenter::ScriptedPresenter;
  bool showDialog(dv::OpenDialog& dialog, std::string& reason) override {
    // Copied before the script runs, since its actions change the controls, and so that the test
    // can look at them after the dialog has closed.
    shownControls = dialog.controls;
    return ScriptedPresenter::showDialog(dialog, reason);
  }
  // The reference points into the copy and holds until another dialog is shown.
  const dv::DialogControl& shown(ULONG id) const {
    for (const dv::DialogControl& c : shownControls) {
      if (c.item->id == id) return c;
    }
    // A missing control ends the test with its number in the message.
    throw std::runtime_error("no control " + std::to_string(id));
  }
  std::vector<dv::DialogControl> shownControls;
};

using ConfigDialogSetUp = ConfigDialog;
using ConfigDialogRun = ConfigDialog;

// The alias gives these tests a suite name of their own, because TEST_F and TEST_P cannot share
// one. They have no parameter, so GetParam must not be used in them.
TEST_F(ConfigDialogSetUp, TheSpeedSliderHasFiveTicksFromSlowToFast) {
  SnapshotPresenter presenter({escape});
  ASSERT_EQ(configure("bounce", presenter), 0u);
  const dv::SliderState& slider = presenter.shown(idSpeed).slider;
  EXPECT_EQ(slider.increments, 5);
  // Ticks count from 0 and match the stored speed, so the default speed of 2 puts the arm in the
  // middle.
  EXPECT_EQ(slider.arm, 2);
  EXPECT_EQ(slider.tickSize, 3);
  EXPECT_EQ(slider.scaleText, (std::vector<std::string>{"slow", "", "", "", "fast"}));
}

TEST_F(ConfigDialogSetUp, SpinButtonsCarryTheirLimitsAndTheStoredValue) {
  // 7, 9 and 1 all differ from the defaults 32, 10 and 0, so the dialog can have them only from
  // the stored record.
  store("Caromel", words({version, 1, 2, 7, 9, 1}));
  SnapshotPresenter presenter({escape});
  ASSERT_EQ(configure("bounce", presenter), 0u);
  const dv::SpinButtonState& lines = presenter.shown(idLineCount).spin;
  const dv::SpinButtonState& colours = presenter.shown(idColourRun).spin;
  // The limits are the same as those named in the messages. The value is compared as text, since
  // the field holds what was typed.
  EXPECT_EQ(std::tie(lines.lower, lines.upper, lines.typed), std::make_tuple(1, 100, "7"));
  EXPECT_EQ(std::tie(colours.lower, colours.upper, colours.typed), std::make_tuple(1, 50, "9"));
  EXPECT_TRUE(lines.numericOnly);
  EXPECT_EQ(presenter.shown(idBlankFirst).check.checked, 1);
  EXPECT_EQ(presenter.shown(idEnabled).check.checked, 1);
}

TEST_F(ConfigDialogSetUp, ThePatternListHoldsTheFiveEntriesInOrder) {
  SnapshotPresenter presenter({escape});
  ASSERT_EQ(configure("ledwink", presenter), 0u);
  const dv::ListState& list = presenter.shown(idPattern).list;
  EXPECT_EQ(list.entries, (std::vector<std::string>{"Random Flash", "Real Random", "In Line",
                                                    "Walking One", "Synchronous Blink"}));
  // Nothing was stored beforehand, so this is the default pattern, Walking One.
  EXPECT_EQ(list.selection, 3);
}

TEST_F(ConfigDialogSetUp, TypingIntoANumericSpinButtonTakesOnlyDigitsAndALeadingMinus) {
  // The first text has a letter in it and the second a minus that is not in front. Each is turned
  // down as a whole and reported as a problem of the script, so the field keeps its 60 and Enter
  // stores that.
  SnapshotPresenter presenter({type(idPoints, "12a"), type(idPoints, "1-2"), enter});
  EXPECT_EQ(configure("tessmap", presenter), 1u);
  EXPECT_EQ(presenter.problems().size(), 2u);
  EXPECT_EQ(stored("Tessmap"), words({version, 1, 4, 60}));
}

// A refused OK stores the head and the unchecked values in memory but writes nothing;
// a later SAVER_SET_ENABLED writes them along with the earlier checked values.
TEST_F(ConfigDialogRun, ARefusedOkThenCancelKeepsTheProfileAndPartOfMemory) {
  // The line count 7 is valid, yet it is not kept, because the colour run of 51 fails the same OK.
  // Enabled, speed and the blank-first box are not checked and reach memory.
  host::ScriptedPresenter presenter({check(idEnabled, 0), slide(0), type(idLineCount, "7"),
                                     type(idColourRun, "51"), check(idBlankFirst, 1), enter,
                                     escape});
  EXPECT_EQ(configure("bounce", presenter), 0u);
  EXPECT_EQ(presenter.messageBoxes().size(), 1u);
  EXPECT_EQ(stored("Caromel"), words({version, 1, 2, 32, 10, 0}));
  LONG enabled = 0;
  // Answered from memory, where enabled is already 0, while the profile still has 1.
  call(SAVER_QUERY_ENABLED, &enabled);
  EXPECT_EQ(enabled, 0);
  // Sets the value just read, so the call changes nothing by itself and only causes the whole
  // record to be written.
  call(SAVER_SET_ENABLED, &enabled);
  EXPECT_EQ(stored("Caromel"), words({version, 0, 0, 32, 10, 1}));
}

TEST_F(ConfigDialogRun, AFailedProfileWriteStillClosesWithOne) {
  host::ScriptedPresenter presenter({type(idPoints, "9"), enter});
  // Loaded and called before the fault is set, so the defaults are in the profile by then and the
  // fault meets the dialog's own write.
  load("tessmap");
  call(SAVER_QUERY_ENABLED, nullptr);
  dv::injectFault(dv::Fault::profileWrite);
  EXPECT_EQ(configure("tessmap", presenter), 1u);
  // The dialog reported success, but the profile still has the 60 from before.
  EXPECT_EQ(stored("Tessmap"), words({version, 1, 4, 60}));
  LONG enabled = 1;
  call(SAVER_SET_ENABLED, &enabled);
  // The 9 stayed in memory, and this later write succeeds, so the fault applied to a single write.
  EXPECT_EQ(stored("Tessmap"), words({version, 1, 4, 9}));
}

TEST_F(ConfigDialogRun, WithoutAPresenterTheDialogCannotBeShown) {
  // Loaded directly, because configure would set a presenter.
  load("space");
  EXPECT_EQ(call(SAVER_CONFIGURE), DID_ERROR);
  EXPECT_FALSE(dv::lastDialogError().empty());
}

TEST_F(ConfigDialogRun, AScriptThatEndsWithTheDialogOpenCancelsIt) {
  // The script types a valid number but never presses a button, so 20 is dropped and the record
  // keeps 32.
  host::ScriptedPresenter presenter({type(idStarCount, "20")});
  EXPECT_EQ(configure("space", presenter), 0u);
  EXPECT_EQ(stored("Astrevo"), words({version, 1, 4, 32}));
}

}  // namespace
