// What the window calls write to the journal, and in which order.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "dormivue/host/journal.h"
#include "dormivue/inspect.h"
#include "recording_window.h"
#include "temporary_folder.h"

namespace {

std::vector<std::string> readLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The line without its "t" and "tid", which depend on the clock and the thread.
std::string withoutTimeAndThread(const std::string& line) {
  // Keeps everything from "op" onwards and puts the brace back, so {"t":5,"tid":1,"op":"X"}
  // becomes {"op":"X"}. This relies on both varying fields standing before "op"; a line without
  // "op" is returned unchanged.
  const auto op = line.find("\"op\"");
  return op == std::string::npos ? line : "{" + line.substr(op);
}

using Journal = WindowTest;

// Runs one window through creation, restacking and destruction, then compares the whole journal
// with the expected lines, so an extra or missing entry fails as well.
TEST_F(Journal, WindowLifeIsJournalledInCallOrder) {
  const dvtest::TemporaryFolder folder;
  const std::string path = folder.file("journal.jsonl");
  std::string error;
  ASSERT_TRUE(dv::openJournal(path, dv::JournalHeader{}, error)) << error;

  HPS hps = 0;
  // Getting and releasing the presentation space inside the procedure nests those calls in
  // WinCreateWindow and WinDestroyWindow, which is what makes the order worth checking.
  RecordingWindow::answer = [&](HWND hwnd, ULONG msg, MPARAM, MPARAM) -> MRESULT {
    if (msg == WM_CREATE) hps = WinGetPS(hwnd);
    if (msg == WM_DESTROY) WinReleasePS(hps);
    return nullptr;
  };
  const HWND hwnd = create();
  WinSetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
  WinDestroyWindow(hwnd);
  WinAlarm(HWND_DESKTOP, WA_ERROR);
  // The journal is closed before it is read back, so the file is complete.
  dv::closeJournal();

  const std::string h = std::to_string(hwnd);
  const std::string p = std::to_string(hps);
  std::vector<std::string> lines = readLines(path);
  ASSERT_FALSE(lines.empty());
  lines.erase(lines.begin());  // the header
  for (auto& line : lines) line = withoutTimeAndThread(line);
  // A message is logged when it is delivered, but a call that carries a result comes after
  // whatever happened inside it. WM_CREATE and WinGetPS therefore precede WinCreateWindow, and
  // WM_DESTROY and WinReleasePS precede WinDestroyWindow.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       R"({"op":"WM_CREATE","hwnd":)" + h + "}",
                       R"({"op":"WinGetPS","hwnd":)" + h + R"(,"result":)" + p + "}",
                       R"({"op":"WinCreateWindow","hwnd":)" + h + R"(,"result":)" + h + "}",
                       R"({"op":"WinSetWindowPos","hwnd":)" + h + R"(,"result":1})",
                       R"({"op":"WM_DESTROY","hwnd":)" + h + "}",
                       R"({"op":"WinReleasePS","hwnd":)" + h + R"(,"result":1})",
                       R"({"op":"WinDestroyWindow","hwnd":)" + h + R"(,"result":1})",
                       R"({"op":"WinAlarm","style":"WA_ERROR"})",
                   }));
  std::remove(path.c_str());
}

}  // namespace
