// What the graphics calls write to the journal, field by field.
#include <gmock/gmock.h>

#include <fstream>
#include <string>
#include <vector>

#include "dormivue/host/journal.h"
#include "dormivue/host/screen.h"
#include "screen_fixture.h"
#include "temporary_folder.h"

namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;

TEST_F(ScreenTest, EveryCallWritesItsOwnFields) {
  const dvtest::TemporaryFolder folder;
  const std::string path = folder.file("raster.jsonl");
  std::string error;
  // Opened after the fixture has set up its space, so only the calls below are recorded.
  ASSERT_TRUE(dv::openJournal(path, dv::JournalHeader{"raster", "", false}, error)) << error;
  const RECTL r{-1, 2, 5, 6};
  const POINTL a{3, 4};
  const POINTL b{-7, 9};
  WinFillRect(hps, &r, CLR_PINK);
  GpiSetColor(hps, CLR_WHITE);
  GpiSetLineWidth(hps, LINEWIDTH_THICK);
  GpiSetLineType(hps, LINETYPE_DEFAULT);
  GpiMove(hps, &a);
  GpiLine(hps, &b);
  GpiBeginPath(hps, 1);
  GpiEndPath(hps);
  GpiFillPath(hps, 1, FPATH_ALTERNATE);
  GpiQueryPel(hps, &a);
  // These two host calls are not graphics calls and must add no line; the count below would show
  // one.
  dv::readPixel(1, 1);
  dv::takeDirtyRects();
  dv::closeJournal();

  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  const std::vector<std::string> expected{
      R"("op":"WinFillRect","xLeft":-1,"yBottom":2,"xRight":5,"yTop":6,"colour":3})",
      R"("op":"GpiSetColor","colour":-2})",
      R"("op":"GpiSetLineWidth","width":131072})",
      R"("op":"GpiSetLineType","type":0})",
      R"("op":"GpiMove","x":3,"y":4})",
      R"("op":"GpiLine","x":-7,"y":9})",
      R"("op":"GpiBeginPath","path":1,"options":0})",
      R"("op":"GpiEndPath","path":0,"options":0})",
      R"("op":"GpiFillPath","path":1,"options":0})",
      R"("op":"GpiQueryPel","x":3,"y":4,"result":-2})"};
  // The count must match before the loop, which indexes lines by the expected entries. The last
  // entry also checks drawing: pel {3, 4} was filled pink, then covered by the first pel of the
  // white line, so the query answers -2.
  ASSERT_EQ(lines.size(), expected.size() + 1) << "a header, then one line per call";
  // Only the end of each line is compared, since what comes before "op", such as the "t" field, is
  // not fixed.
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_THAT(lines[i + 1], EndsWith(expected[i]));
  EXPECT_THAT(lines[1], HasSubstr("\"t\":"));
}

// JSON text is UTF-8: a byte that is no part of a well-formed sequence becomes U+FFFD,
// and what is well formed passes unchanged.
TEST(Journal, ItsTextsAreUtf8WhateverBytesTheyWereGiven) {
  struct Case {
    const char* given;
    const char* written;
  };
  // Each bad byte gets a replacement of its own: the truncated pair e2 82 gives two, and the
  // encoded surrogate ed a0 80 gives three. f4 90 80 80 has the form of a four-byte sequence but
  // lies past the last code point, so it gives four.
  const Case cases[] = {
      {"path\xff\xfe/m.so", "path\\ufffd\\ufffd/m.so"},
      {"M\xc3\xbcnchen \xe2\x82\xac \xf0\x9f\x99\x82",
       "M\xc3\xbcnchen \xe2\x82\xac \xf0\x9f\x99\x82"},
      {"overlong \xc0\xaf", "overlong \\ufffd\\ufffd"},
      {"surrogate \xed\xa0\x80", "surrogate \\ufffd\\ufffd\\ufffd"},
      {"past U+10FFFF \xf4\x90\x80\x80", "past U+10FFFF \\ufffd\\ufffd\\ufffd\\ufffd"},
      {"cut short \xe2\x82", "cut short \\ufffd\\ufffd"},
  };
  // mkdtemp overwrites the six X characters in place, so the template must be a writable string,
  // which afterwards holds the real folder name.
  std::string folder = (std::filesystem::temp_directory_path() / "dv-journal-XXXXXX").string();
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  const std::string path = folder + "/journal.jsonl";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    std::string error;
    // The same path is reused, and only the first line is read back, so opening must replace the
    // old contents; otherwise every case would see the first header.
    ASSERT_TRUE(dv::openJournal(path, dv::JournalHeader{c.given, "", false}, error)) << error;
    dv::closeJournal();
    std::ifstream in(path);
    std::string header;
    std::getline(in, header);
    // The needle includes both quotes, so stray characters before or after the name would fail the
    // match.
    EXPECT_THAT(header, HasSubstr(std::string("\"module\":\"") + c.written + "\""));
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
