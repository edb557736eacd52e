// The dialog engine with a dialog procedure of the test's own on a real module's
// template: the control messages, the modal loop and its ways of failing.
#include <functional>

#include "dialogs/scripted_presenter.h"
#include "module_fixture.h"

namespace {

using host::UserAction;

// Item ids in tessmap's dialog template 3000; the tests send check box messages to idEnabled,
// slider messages to idSpeed and spin button messages to idPoints.
constexpr ULONG idEnabled = 3001, idSpeed = 4001, idPoints = 3002;
const UserAction enter = UserAction::enterKey();
const UserAction escape = UserAction::escapeKey();

// What testDialogProc asks first. A null result means "not handled", so a handler cannot itself
// answer a message with zero.
std::function<MRESULT(HWND, ULONG, MPARAM, MPARAM)> handler;

MRESULT testDialogProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (handler) {
    if (MRESULT result = handler(dialog, msg, mp1, mp2)) return result;
  }
  return WinDefDlgProc(dialog, msg, mp1, mp2);
}

// Looks the control up by id on each call, so it works only while the dialog's windows exist, that
// is from a handler during the modal loop.
LONG send(HWND dialog, ULONG id, ULONG msg, MPARAM mp1 = nullptr, MPARAM mp2 = nullptr) {
  return LONGFROMMR(WinSendMsg(WinWindowFromID(dialog, id), msg, mp1, mp2));
}

// Keeps the open dialog's state in reach of the test's dialog procedure.
class CapturingPresenter : public host::ScriptedPresenter {
 public:
  CapturingPresenter(std::vector<UserAction> actions, dv::OpenDialog** open)
      : ScriptedPresenter(std::move(actions)), open_(open) {}
  // The pointer is stored before the base class plays the actions, because handlers that run
  // during the script already read it through open_. It is not cleared afterwards, so use it only
  // while the dialog is open.
  bool showDialog(dv::OpenDialog& dialog, std::string& reason) override {
    *open_ = &dialog;
    return ScriptedPresenter::showDialog(dialog, reason);
  }

 private:
  dv::OpenDialog** open_;
};

class DialogEngine : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    load("tessmap");
  }
  void TearDown() override {
    // The handler captures this fixture and the engine holds a pointer to its presenter_ member,
    // so both are dropped before the fixture is destroyed.
    handler = nullptr;
    dv::setDialogPresenter(nullptr);
    ModuleTest::TearDown();
  }
  // Runs tessmap's template with `onInit` called at WM_INITDLG.
  ULONG run(std::vector<UserAction> actions, std::function<void(HWND)> onInit = {},
            ULONG templateId = 3000) {
    // Each run builds a new presenter in place of the last one, so one test may call run several
    // times, each with its own list of actions.
    presenter_.emplace(std::move(actions), &open_);
    dv::setDialogPresenter(&*presenter_);
    handler = [this, onInit](HWND dialog, ULONG msg, MPARAM mp1, MPARAM) -> MRESULT {
      if (msg == WM_INITDLG) {
        dialog_ = dialog;
        if (onInit) onInit(dialog);
      }
      // Returning null afterwards passes the command on to WinDefDlgProc, which dismisses the
      // dialog. Until then the controls can still be queried.
      if (msg == WM_COMMAND && SHORT1FROMMP(mp1) == DID_OK && onCommand_) onCommand_(dialog);
      return nullptr;
    };
    return WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, testDialogProc, module_, templateId, nullptr);
  }
  std::optional<CapturingPresenter> presenter_;
  // Stays set after run returns, which lets a test try the handle of a dialog that is gone.
  HWND dialog_ = 0;
  dv::OpenDialog* open_ = nullptr;
  std::function<void(HWND)> onCommand_;  // at OK, before the dialog is dismissed
};

TEST_F(DialogEngine, EnterPressesTheDefaultButtonAndEscCancels) {
  EXPECT_EQ(run({enter}), DID_OK);
  EXPECT_EQ(run({escape}), DID_CANCEL);
  EXPECT_EQ(run({UserAction::press(DID_CANCEL)}), DID_CANCEL);
}

TEST_F(DialogEngine, TheWindowsAreGoneOnceTheDialogReturns) {
  HWND points = 0;
  run({enter}, [&](HWND dialog) { points = WinWindowFromID(dialog, idPoints); });
  EXPECT_NE(points, 0u);
  EXPECT_EQ(WinWindowFromID(dialog_, idPoints), 0u);
  EXPECT_FALSE(WinDismissDlg(dialog_, 1));
}

TEST_F(DialogEngine, FailsWithAReasonWhenItCannotShowTheDialog) {
  EXPECT_EQ(run({enter}, {}, 3999), DID_ERROR);
  EXPECT_NE(dv::lastDialogError().find("3999"), std::string::npos) << dv::lastDialogError();
  dv::setDialogPresenter(nullptr);
  EXPECT_EQ(WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, testDialogProc, module_, 3000, nullptr),
            DID_ERROR);
  EXPECT_NE(dv::lastDialogError().find("presenter"), std::string::npos);
  EXPECT_EQ(WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "text", "caption", 0, 0x4030), MBID_ERROR);
}

TEST_F(DialogEngine, ADialogThatIgnoresCloseFailsWhenItsInputEnds) {
  // Set up by hand instead of through run, whose handler answers null to WM_CLOSE and so would let
  // the default procedure close the dialog.
  presenter_.emplace(std::vector<UserAction>{}, &open_);
  dv::setDialogPresenter(&*presenter_);
  handler = [](HWND, ULONG msg, MPARAM, MPARAM) -> MRESULT {
    // The nonzero answer keeps WM_CLOSE from WinDefDlgProc. With no actions left and the close
    // ignored, the modal loop has to end with an error instead of waiting for ever.
    return msg == WM_CLOSE ? MRFROMLONG(1) : nullptr;
  };
  EXPECT_EQ(WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, testDialogProc, module_, 3000, nullptr),
            DID_ERROR);
  EXPECT_FALSE(dv::lastDialogError().empty());
}

// One typed text and query mode, with the value and the reply the query must give and the text the
// entry must hold after it.
struct SpinQueryCase {
  const char* typed;
  USHORT mode;
  LONG value;
  BOOL valid;
  const char* textAfter;
};

// With limits 5 to 125, "126" reads as 126 and stays when no update is asked for, but becomes 125
// in value and text with SPBQ_ALWAYSUPDATE. SPBQ_UPDATEIFVALID leaves the out-of-range 126 alone
// and rewrites "0042", which is in range, as "42". Numbers too long for a LONG saturate at its
// ends. An empty text or a lone "-" is invalid, and the value is then 0, or the lower limit 5 if
// the entry is updated.
TEST_F(DialogEngine, SpinButtonQueriesReadTheTypedTextUnclampedOnlyWhenAskedTo) {
  const SpinQueryCase cases[] = {
      {"4", SPBQ_DONOTUPDATE, 4, TRUE, "4"},
      {"126", SPBQ_DONOTUPDATE, 126, TRUE, "126"},
      {"-3", SPBQ_DONOTUPDATE, -3, TRUE, "-3"},
      {"99999999999", SPBQ_DONOTUPDATE, INT32_MAX, TRUE, "99999999999"},
      {"-99999999999", SPBQ_DONOTUPDATE, INT32_MIN, TRUE, "-99999999999"},
      {"", SPBQ_DONOTUPDATE, 0, FALSE, ""},
      {"-", SPBQ_DONOTUPDATE, 0, FALSE, "-"},
      {"126", SPBQ_ALWAYSUPDATE, 125, TRUE, "125"},
      {"", SPBQ_ALWAYSUPDATE, 5, FALSE, "5"},
      {"126", SPBQ_UPDATEIFVALID, 126, TRUE, "126"},
      {"0042", SPBQ_UPDATEIFVALID, 42, TRUE, "42"},
  };
  for (const SpinQueryCase& c : cases) {
    // No row expects -777 or -1, so a query that stores nothing, or an OK that never reaches
    // onCommand_, fails the case.
    LONG value = -777;
    LONG valid = -1;
    std::string after;
    onCommand_ = [&](HWND dialog) {
      valid = send(dialog, idPoints, SPBM_QUERYVALUE, MPFROMP(&value), MPFROM2SHORT(0, c.mode));
      after = open_->control(idPoints)->spin.typed;
    };
    run({UserAction::type(idPoints, c.typed), enter}, [](HWND dialog) {
      // The upper limit goes first, the lower second. They are set at WM_INITDLG, so they hold
      // before the scripted typing starts.
      send(dialog, idPoints, SPBM_SETLIMITS, MPFROMLONG(125), MPFROMLONG(5));
    });
    EXPECT_EQ(value, c.value) << c.typed << " mode " << c.mode;
    EXPECT_EQ(valid, static_cast<LONG>(c.valid)) << c.typed << " mode " << c.mode;
    EXPECT_EQ(after, c.textAfter) << c.typed << " mode " << c.mode;
  }
}

TEST_F(DialogEngine, ASpinButtonShowsAStoredValueOutsideItsLimitsAsItIs) {
  LONG value = 0;
  onCommand_ = [&](HWND dialog) {
    send(dialog, idPoints, SPBM_QUERYVALUE, MPFROMP(&value), MPFROM2SHORT(0, SPBQ_DONOTUPDATE));
  };
  run({enter}, [](HWND dialog) {
    send(dialog, idPoints, SPBM_SETLIMITS, MPFROMLONG(125), MPFROMLONG(5));
    // 200 lies above the upper limit of 125. Neither setting it nor querying it with
    // SPBQ_DONOTUPDATE may clamp it.
    send(dialog, idPoints, SPBM_SETCURRENTVALUE, MPFROMLONG(200));
  });
  EXPECT_EQ(value, 200);
}

TEST_F(DialogEngine, ArrowStepsStayWithinTheLimits) {
  // Lower limit 5, upper limit 125, entry "200". A step up from there lands on 125, a step down
  // from an empty entry lands on 5, and 6 - 1 gives 5 without clamping.
  dv::SpinButtonState spin{5, 125, "200", true};
  dv::stepSpinButton(spin, 1);
  EXPECT_EQ(spin.typed, "125");
  spin.typed = "";
  dv::stepSpinButton(spin, -1);
  EXPECT_EQ(spin.typed, "5");
  spin.typed = "6";
  dv::stepSpinButton(spin, -1);
  EXPECT_EQ(spin.typed, "5");
}

TEST_F(DialogEngine, CheckBoxesKeepTheLowSixteenBits) {
  LONG previous = -1, checked = -1;
  run({enter}, [&](HWND dialog) {
    previous = send(dialog, idEnabled, BM_SETCHECK, MPFROMSHORT(1));
    // 65536 is 0x10000, whose low sixteen bits are 0, so this unchecks the box. The box was
    // checked just before, so the final 0 can only come from this message.
    send(dialog, idEnabled, BM_SETCHECK, MPFROMSHORT(65536));
    checked = send(dialog, idEnabled, BM_QUERYCHECK);
  });
  EXPECT_EQ(previous, 0);
  EXPECT_EQ(checked, 0);
}

TEST_F(DialogEngine, TheSliderArmMovesOnlyToItsTicks) {
  // Selects the arm's position, counted in ticks and not in pels.
  const MPARAM arm = MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE);
  std::vector<LONG> results;
  run({enter}, [&](HWND dialog) {
    results.push_back(send(dialog, idSpeed, SLM_SETSLIDERINFO, arm, MPFROMLONG(4)));
    results.push_back(send(dialog, idSpeed, SLM_SETSLIDERINFO, arm, MPFROMLONG(5)));
    results.push_back(send(dialog, idSpeed, SLM_SETSLIDERINFO, arm, MPFROMLONG(-1)));
    results.push_back(send(dialog, idSpeed, SLM_QUERYSLIDERINFO, arm));
    results.push_back(send(dialog, idSpeed, SLM_SETSCALETEXT, MPFROMSHORT(5), MPFROMP("x")));
  });
  // Tick 4 is accepted, while 5 and -1 are refused and leave the arm where it was, so the query
  // still gives 4. Scale text for tick 5 is refused as well.
  EXPECT_EQ(results, (std::vector<LONG>{TRUE, FALSE, FALSE, 4, FALSE}));
}

}  // namespace
