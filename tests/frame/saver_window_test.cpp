// The saver window, its threads and the stop sequence, on the journal in virtual time.
#include "module_cases.h"
#include "module_fixture.h"

namespace {

// Loads one module per test case, drives it through SAVER_START and SAVER_STOP, and judges the run
// by the journal of calls made meanwhile. Entries are filtered by operation, thread id or target,
// then compared by position for order and by time stamp for pacing. The ids of the drawing and
// pacing threads are looked up in the journal by role. What a test can judge depends on where it
// calls openJournal, because events before that point are not in the entries it reads.
class SaverWindow : public ModuleTest, public ::testing::WithParamInterface<ModuleCase> {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    load(GetParam().name);
    call(SAVER_QUERY_NAME, nullptr);
  }

  // Returns journal.size() when nothing matches, which is greater than any real index. An
  // EXPECT_LT on two results therefore fails if the left entry is missing, but would hold if only
  // the right one were, so callers must establish separately that the right one exists.
  static size_t indexOf(const std::vector<JournalEntry>& journal,
                        const std::function<bool(const JournalEntry&)>& match, size_t from = 0) {
    for (size_t i = from; i < journal.size(); ++i) {
      if (match(journal[i])) return i;
    }
    return journal.size();
  }
};

TEST_P(SaverWindow, StartCoversTheScreenAndStartsTheDrawingThread) {
  openJournal();
  ULONG pacing = 0;
  const SAVERRESULT window = call(SAVER_START, &pacing);
  ASSERT_NE(window, 0u);
  DosSleep(200);
  EXPECT_EQ(call(SAVER_STOP), TRUE);
  const auto journal = closeAndReadJournal();

  const auto creates =
      only(journal, [](const JournalEntry& e) { return e.op() == "DosCreateThread"; });
  ASSERT_EQ(creates.size(), 1u);
  EXPECT_EQ(creates[0].text("role"), "drawing");
  EXPECT_EQ(creates[0].text("kind"), "runtime");
  EXPECT_EQ(creates[0].number("stack"), 32000);
  const auto windows =
      only(journal, [](const JournalEntry& e) { return e.op() == "WinCreateWindow"; });
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(static_cast<SAVERRESULT>(windows[0].number("result")), window);
  // The thread creation is known to be present from the size check above, so this cannot hold
  // merely because the right side was not found.
  EXPECT_LT(indexOf(journal, [](const JournalEntry& e) { return e.op() == "WM_CREATE"; }),
            indexOf(journal, [](const JournalEntry& e) { return e.op() == "DosCreateThread"; }));
}

TEST_P(SaverWindow, StopEndsPacingThenDrawingThenDestroysTheWindow) {
  openJournal();
  SAVERRESULT stopped = 0;
  ASSERT_NE(runFor(1200, 1, &stopped), 0u);
  EXPECT_EQ(stopped, TRUE);
  const auto journal = closeAndReadJournal();
  const long long drawing = threadOfRole(journal, "drawing");
  const long long pacing = threadOfRole(journal, "pacing");
  ASSERT_NE(drawing, 0);
  ASSERT_NE(pacing, 0);

  // A thread's end is matched by the entry's target, not by its tid.
  const auto ends = [&](long long tid) {
    return indexOf(journal, [tid](const JournalEntry& e) {
      return e.op() == "threadEnd" && e.number("target") == tid;
    });
  };
  const size_t pacingEnd = ends(pacing);
  const size_t drawingEnd = ends(drawing);
  const size_t destroy =
      indexOf(journal, [](const JournalEntry& e) { return e.op() == "WM_DESTROY"; });
  const size_t release =
      indexOf(journal, [](const JournalEntry& e) { return e.op() == "WinReleasePS"; });
  // These checks form one chain: pacing end, drawing end, destroy, release, journal size. Since
  // the last index is below the size and each earlier one is smaller still, none of the four can
  // be the not-found value.
  ASSERT_LT(pacingEnd, journal.size());
  EXPECT_LT(pacingEnd, drawingEnd);
  EXPECT_LT(drawingEnd, destroy);
  EXPECT_LT(destroy, release);
  EXPECT_LT(release, journal.size());

  // The stop sequence on the host's thread, in its order.
  const auto host = only(journal, [](const JournalEntry& e) { return e.number("tid") == 1; });
  std::vector<std::string> sequence;
  bool inStop = false;
  for (const auto& e : host) {
    // The host's first priority change marks the beginning of the stop, so its calls from the
    // start are left out. WinReleasePS is skipped because its place after WM_DESTROY is already
    // checked above.
    if (e.op() == "DosSetPriority") inStop = true;
    if (inStop && e.op() != "WinReleasePS") sequence.push_back(e.op());
  }
  // The drawing thread is still asleep in its frame delay when the stop comes, so it is
  // raised to regular +31 and waited for.
  const std::vector<std::string> expected = {
      "DosSetPriority", "DosSetPriority",  "DosWaitThread", "DosWaitThread",   "DosSetPriority",
      "DosWaitThread",  "WinSetWindowPos", "WM_DESTROY",    "WinDestroyWindow"};
  EXPECT_EQ(sequence, expected);
  // The first wait blocks until pacing has ended. The second only polls the drawing thread and
  // finds it still running, which is why a third raise and a blocking wait follow.
  const auto waits = only(host, [](const JournalEntry& e) { return e.op() == "DosWaitThread"; });
  ASSERT_EQ(waits.size(), 3u);
  EXPECT_EQ(waits[0].number("target"), pacing);
  EXPECT_EQ(waits[0].text("option"), "DCWW_WAIT");
  EXPECT_EQ(waits[1].number("target"), drawing);
  EXPECT_EQ(waits[1].text("option"), "DCWW_NOWAIT");
  EXPECT_EQ(waits[1].number("result"), ERROR_THREAD_NOT_TERMINATED);
  EXPECT_EQ(waits[2].number("target"), drawing);
  EXPECT_EQ(waits[2].text("option"), "DCWW_WAIT");
  EXPECT_EQ(waits[2].number("result"), NO_ERROR);
  const auto raises = only(host, [](const JournalEntry& e) { return e.op() == "DosSetPriority"; });
  ASSERT_EQ(raises.size(), 3u);
  EXPECT_EQ(raises[0].number("target"), pacing);
  EXPECT_EQ(raises[1].number("target"), drawing);
  EXPECT_EQ(raises[2].number("target"), drawing);
  EXPECT_EQ(raises[2].text("class"), "PRTYC_REGULAR");
  EXPECT_EQ(raises[2].number("delta"), 31);
}

TEST_P(SaverWindow, PacingAlternatesRegularAndIdleTime) {
  openJournal();
  ASSERT_NE(runFor(2600, 1), 0u);
  const auto journal = closeAndReadJournal();
  const long long drawing = threadOfRole(journal, "drawing");
  const long long pacing = threadOfRole(journal, "pacing");
  const auto create = only(journal, [](const JournalEntry& e) {
    return e.op() == "DosCreateThread" && e.text("role") == "pacing";
  });
  ASSERT_EQ(create.size(), 1u);
  EXPECT_EQ(create[0].text("kind"), "dos");
  EXPECT_EQ(create[0].number("stack"), 1000);
  EXPECT_EQ(create[0].number("flags"), STACK_COMMITTED);

  // Filtering on the calling thread keeps out the priority changes the host makes during the stop.
  const auto fromPacing = only(journal, [&](const JournalEntry& e) {
    return e.op() == "DosSetPriority" && e.number("tid") == pacing;
  });
  // One change by the pacing thread to itself, plus a regular and an idle change in each of five
  // 500 ms periods, gives 1 + 2 * 5 = 11.
  ASSERT_GE(fromPacing.size(), 11u);
  EXPECT_EQ(fromPacing[0].text("class"), "PRTYC_TIMECRITICAL");
  // DosSetPriority takes thread id 0 as the calling thread, so pacing raises itself here before it
  // touches the drawing thread.
  EXPECT_EQ(fromPacing[0].number("target"), 0);
  // Five whole periods fit in 2.6 s: regular, then idle 100 ms later, regular 400 ms later.
  for (size_t i = 1; i + 1 < fromPacing.size(); ++i) {
    // Entry 0 is the self-raise, so odd entries are regular and even ones idle: 1 to 2 spans 100
    // ms, 2 to 3 spans 400 ms. The loop ends one short because each gap needs a following entry.
    const bool regular = i % 2 == 1;
    EXPECT_EQ(fromPacing[i].text("class"), regular ? "PRTYC_REGULAR" : "PRTYC_IDLETIME") << i;
    EXPECT_EQ(fromPacing[i].number("target"), drawing);
    const double gap = fromPacing[i + 1].millis() - fromPacing[i].millis();
    EXPECT_NEAR(gap, regular ? 100.0 : 400.0, 0.5) << i;
  }
}

TEST_P(SaverWindow, TheDrawingThreadYieldsOnlyWithoutPacing) {
  for (const ULONG pacing : {0u, 1u}) {
    openJournal();
    ASSERT_NE(runFor(600, pacing), 0u);
    const auto journal = closeAndReadJournal();
    const long long drawing = threadOfRole(journal, "drawing");
    // Only sleeps of exactly 1 ms count as yields; longer sleeps of the drawing thread are
    // ignored.
    const auto yields = only(journal, [&](const JournalEntry& e) {
      return e.op() == "DosSleep" && e.number("tid") == drawing && e.number("ms") == 1;
    });
    if (pacing != 0) {
      EXPECT_TRUE(yields.empty());
    } else {
      EXPECT_FALSE(yields.empty());
    }
  }
}

TEST_P(SaverWindow, StartWhileRunningStartsNothing) {
  ULONG pacing = 0;
  const SAVERRESULT window = call(SAVER_START, &pacing);
  ASSERT_NE(window, 0u);
  // Opened after the first start, so a thread or window creation found in it could only come from
  // the second one.
  openJournal();
  EXPECT_EQ(call(SAVER_START, &pacing), window);
  const auto journal = closeAndReadJournal();
  EXPECT_TRUE(only(journal, [](const JournalEntry& e) {
                return e.op() == "DosCreateThread" || e.op() == "WinCreateWindow";
              }).empty());
  EXPECT_EQ(call(SAVER_STOP), TRUE);
}

TEST_P(SaverWindow, StopWithoutARunningSaverWaitsOnNoThread) {
  // With nothing to stop, the call must return ERROR_INVALID_THREADID and neither raise nor wait
  // for a thread. Each use opens its own journal, so earlier runs do not count.
  const auto idleStop = [this] {
    openJournal();
    EXPECT_EQ(call(SAVER_STOP), ERROR_INVALID_THREADID);
    const auto journal = closeAndReadJournal();
    EXPECT_TRUE(only(journal, [](const JournalEntry& e) {
                  return e.op() == "DosWaitThread" || e.op() == "DosSetPriority";
                }).empty());
  };
  idleStop();  // before any start
  ULONG pacing = 1;
  ASSERT_NE(call(SAVER_START, &pacing), 0u);
  DosSleep(50);
  EXPECT_EQ(call(SAVER_STOP), TRUE);
  idleStop();  // a second time
  // The window comes before the drawing thread, so a failed creation must make the start return 0
  // with no thread created, even though pacing is requested.
  dv::injectFault(dv::Fault::windowCreate);
  openJournal();
  EXPECT_EQ(call(SAVER_START, &pacing), 0u);
  EXPECT_TRUE(only(closeAndReadJournal(), [](const JournalEntry& e) {
                return e.op() == "DosCreateThread";
              }).empty());
  idleStop();  // after a failed start
}

TEST_P(SaverWindow, ASecondRunStartsAfresh) {
  // The run number doubles as the pacing argument: the first run goes without pacing, the second
  // with it.
  for (ULONG run = 0; run < 2; ++run) {
    openJournal();
    SAVERRESULT stopped = 0;
    ASSERT_NE(runFor(300, run, &stopped), 0u);
    EXPECT_EQ(stopped, TRUE);
    const auto journal = closeAndReadJournal();
    EXPECT_NE(threadOfRole(journal, "drawing"), 0);
  }
  // The one thread left is the host's own; a drawing or pacing thread that outlived its stop would
  // raise the count.
  EXPECT_EQ(dv::liveThreads().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Modules, SaverWindow, ::testing::ValuesIn(moduleCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
