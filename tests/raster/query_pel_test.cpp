// GpiQueryPel: white and black by their own names, exact entries, nearest entries,
// and pels outside the screen.
#include "dormivue/host/screen.h"
#include "screen_fixture.h"

namespace {

// The index used to fill and the index expected back; they differ where two indexes share one
// colour.
struct FilledCase {
  LONG filled;
  LONG answered;
};

class QueryFilledPelTest : public ScreenTest, public ::testing::WithParamInterface<FilledCase> {};

TEST_P(QueryFilledPelTest, AnswersTheIndexOfWhatWasFilled) {
  // The right and top edges are exclusive, so this rectangle is the single pel {3, 4}.
  const RECTL pel{3, 4, 4, 5};
  ASSERT_TRUE(WinFillRect(hps, &pel, GetParam().filled));
  const POINTL at{3, 4};
  EXPECT_EQ(GpiQueryPel(hps, &at), GetParam().answered);
}

// Background and white fill with the same colour, as do neutral and black. The colour alone cannot
// tell which was used, so the query settles on CLR_WHITE and CLR_BLACK.
INSTANTIATE_TEST_SUITE_P(
    ColourTable, QueryFilledPelTest,
    ::testing::Values(FilledCase{CLR_WHITE, CLR_WHITE}, FilledCase{CLR_BACKGROUND, CLR_WHITE},
                      FilledCase{CLR_BLACK, CLR_BLACK}, FilledCase{CLR_NEUTRAL, CLR_BLACK},
                      FilledCase{CLR_BLUE, CLR_BLUE}, FilledCase{CLR_RED, CLR_RED},
                      FilledCase{CLR_PINK, CLR_PINK}, FilledCase{CLR_GREEN, CLR_GREEN},
                      FilledCase{CLR_CYAN, CLR_CYAN}, FilledCase{CLR_YELLOW, CLR_YELLOW},
                      FilledCase{CLR_DARKGRAY, CLR_DARKGRAY},
                      FilledCase{CLR_DARKBLUE, CLR_DARKBLUE}, FilledCase{CLR_DARKRED, CLR_DARKRED},
                      FilledCase{CLR_DARKPINK, CLR_DARKPINK},
                      FilledCase{CLR_DARKGREEN, CLR_DARKGREEN},
                      FilledCase{CLR_DARKCYAN, CLR_DARKCYAN}, FilledCase{CLR_BROWN, CLR_BROWN},
                      FilledCase{CLR_PALEGRAY, CLR_PALEGRAY}));

// A colour as 0xRRGGBB and the table index closest to it.
struct RgbCase {
  uint32_t rgb;
  LONG answered;
};

class QueryPicturePelTest : public ScreenTest, public ::testing::WithParamInterface<RgbCase> {};

// Pels that no fill made come from the desktop picture.
TEST_P(QueryPicturePelTest, AnswersTheNearestEntry) {
  // With a picture of one pel, every pel of the desktop has the same colour however the picture is
  // laid out, so the position queried does not matter.
  dv::setDesktopPicture(dv::Picture{1, 1, {GetParam().rgb}}, "one colour");
  const POINTL at{10, 10};
  EXPECT_EQ(GpiQueryPel(hps, &at), GetParam().answered);
  // The picture is set without naming a space, so it could outlast this test. The check above is
  // an EXPECT, which lets this line run even when it fails.
  dv::useBuiltinDesktop();
}

// These colours lie near an entry without equalling it: 0xFEFEFE is one step from white in each
// channel, and 0x20E0E0 is about 32 from cyan 0x00FFFF.
INSTANTIATE_TEST_SUITE_P(Nearest, QueryPicturePelTest,
                         ::testing::Values(RgbCase{0xFEFEFE, CLR_WHITE},
                                           RgbCase{0x010101, CLR_BLACK}, RgbCase{0xF01010, CLR_RED},
                                           RgbCase{0x7A7F85, CLR_DARKGRAY},
                                           RgbCase{0xC0C8C0, CLR_PALEGRAY},
                                           RgbCase{0x0000A0, CLR_DARKBLUE},
                                           RgbCase{0x20E0E0, CLR_CYAN}));

TEST_F(ScreenTest, QueryPelOutsideTheScreenOrOnABadSpaceAnswersNoIndex) {
  // On a 40 x 30 screen x 40 and y 30 are the first values outside. The last point uses the
  // extremes of the range, where converting y to a row could overflow.
  for (const POINTL at : {POINTL{-1, 0}, POINTL{0, -1}, POINTL{40, 0}, POINTL{0, 30},
                          POINTL{-2147483647 - 1, 2147483647}}) {
    EXPECT_EQ(GpiQueryPel(hps, &at), CLR_NOINDEX) << at.x << "," << at.y;
  }
  const POINTL inside{1, 1};
  // A valid query on the blank screen answers black, so the refusals around it come from their
  // arguments.
  EXPECT_EQ(GpiQueryPel(hps, &inside), CLR_BLACK);
  EXPECT_EQ(GpiQueryPel(9999, &inside), CLR_NOINDEX);
  EXPECT_EQ(GpiQueryPel(hps, nullptr), CLR_NOINDEX);
}

}  // namespace
