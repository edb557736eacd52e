// dormivue record with the Boxmover module: what lands in the files, and that a
// rerun with the same start time gives the same bytes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "built_modules.h"
#include "gif_reader.h"
#include "program_run.h"
#include "recorder/palette.h"
#include "recorder/png_writer.h"

namespace {

using dvtest::ScratchFolder;

// Puts the fixed arguments first and the test's own after them. Size and start time are the same
// for each caller; a test that needs another start time, or no output file, spells out its whole
// line instead.
std::vector<std::string> recordArgs(const std::string& output, std::vector<std::string> more) {
  std::vector<std::string> args{"record",  dvtest::boxmoverPath(), "-o",  output, "--size",
                                "160x120", "--start-time",         "4242"};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

TEST(Record, AGifOfTheRightLengthThatStoresOnlyWhatChanged) {
  ScratchFolder folder;
  const auto result = dvtest::runDormivue(
      folder, recordArgs(folder.file("box.gif"), {"--seconds", "3", "--fps", "30"}));
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const auto gif = hosttest::readGif(folder.file("box.gif"));
  // Stops here on a file that cannot be read, since the checks below index into its images and
  // palette.
  ASSERT_TRUE(gif.ok) << gif.error;
  EXPECT_EQ(gif.width, 160);
  EXPECT_EQ(gif.height, 120);
  // The box moves every 20 ms, so every frame of 1/30 s differs from the one before.
  EXPECT_EQ(gif.images.size(), 90u);
  // GIF delays count hundredths of a second, so 3 s is 300. A frame of 1/30 s is 3.33 of them: 90
  // delays of 3 would add up to only 270, so the rounding has to be made up along the way.
  EXPECT_EQ(gif.totalDelay(), 300);
  const auto& table = host::tableColours();
  // Comparing whole vectors also requires the table to hold exactly 16 colours, in the same order
  // as the palette's first entries.
  EXPECT_EQ(std::vector<uint32_t>(gif.palette.begin(), gif.palette.begin() + 16), table);
  // Nothing lies under the first image, so it has to cover the whole picture; only the later ones
  // may be smaller.
  EXPECT_EQ(gif.images[0].width * gif.images[0].height, 160 * 120);
  for (size_t k = 1; k < gif.images.size(); ++k) {
    // The old and the new place of a 24-pel box, a few pels apart.
    EXPECT_LE(gif.images[k].width, 60) << k;
    EXPECT_LE(gif.images[k].height, 60) << k;
  }
  // The full folder listing is compared, so a leftover temporary file would fail here too.
  EXPECT_EQ(folder.files(), std::vector<std::string>{"box.gif"});
}

TEST(Record, TheDesktopPictureLiesUnderTheSaverAndItsColoursAreInThePalette) {
  ScratchFolder folder;
  dv::Picture desktop;
  desktop.width = 32;
  desktop.height = 16;
  for (int32_t y = 0; y < desktop.height; ++y) {
    // Pels are pushed row by row, the left 16 of each row in one colour and the right 16 in the
    // other.
    for (int32_t x = 0; x < desktop.width; ++x) desktop.rgb.push_back(x < 16 ? 0x336699 : 0xF0E0D0);
  }
  const int fd = open(folder.file("desk.png").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::string error;
  ASSERT_TRUE(host::writePng(fd, desktop, error)) << error;

  const auto result = dvtest::runDormivue(
      folder,
      recordArgs(folder.file("box.gif"), {"--seconds", "1", "--desktop", folder.file("desk.png")}));
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const auto gif = hosttest::readGif(folder.file("box.gif"));
  ASSERT_TRUE(gif.ok) << gif.error;
  ASSERT_FALSE(gif.images.empty());
  // 160x120 shows the 32x16 picture scaled to 240x120, centred: its halves meet at x = 80.
  const auto& first = gif.images[0];
  // The pels are palette indices stored row by row. The first image's own width serves as the row
  // length, which fits picture coordinates because that image covers the full frame.
  const auto colourAt = [&](int x, int y) { return gif.palette[first.pels[y * first.width + x]]; };
  // Covering 160x120 takes the larger of 160/32 = 5 and 120/16 = 7.5. At 7.5 the picture is 240
  // wide and loses 40 on each side, so its middle, at 120, lands on x = 80. Both sampled pels lie
  // in corners, far from that seam.
  EXPECT_EQ(colourAt(2, 2), 0x336699u);
  EXPECT_EQ(colourAt(157, 117), 0xF0E0D0u);
}

TEST(Record, TwoRunsWithTheSameStartTimeGiveTheSameBytes) {
  // Both runs share this folder, so what the first leaves behind is there for the second.
  ScratchFolder folder;
  // The first run also writes the module's default settings; the second finds them.
  for (const char* name : {"a", "b"}) {
    const auto result =
        dvtest::runDormivue(folder, recordArgs(folder.file(std::string(name) + ".gif"),
                                               {"--seconds", "2", "--pacing", "--trace",
                                                folder.file(std::string(name) + ".jsonl")}));
    ASSERT_EQ(result.exitCode, 0) << result.err;
  }
  const std::string gif = dvtest::readFile(folder.file("a.gif"));
  // Without a least size, two empty results would compare equal and prove nothing.
  ASSERT_GT(gif.size(), 1000u);
  EXPECT_TRUE(gif == dvtest::readFile(folder.file("b.gif")));
  const std::string journal = dvtest::readFile(folder.file("a.jsonl"));
  EXPECT_NE(journal.find("\"op\":\"WinFillRect\""), std::string::npos);
  EXPECT_NE(journal.find("\"start\":4242"), std::string::npos);
  EXPECT_TRUE(journal == dvtest::readFile(folder.file("b.jsonl")));

  // Another start time seeds the module differently.
  const auto other = dvtest::runDormivue(
      folder, {"record", dvtest::boxmoverPath(), "-o", folder.file("c.gif"), "--size", "160x120",
               "--seconds", "2", "--pacing", "--start-time", "999"});
  ASSERT_EQ(other.exitCode, 0) << other.err;
  // This run differs from the first in its start time and in writing no journal.
  EXPECT_FALSE(gif == dvtest::readFile(folder.file("c.gif")));
}

TEST(Record, APngHoldsTheLastFrameAndADryRunWritesOnlyTheJournal) {
  ScratchFolder folder;
  // Only the output name's ending differs from the GIF tests; no other argument asks for a PNG.
  const auto png =
      dvtest::runDormivue(folder, recordArgs(folder.file("last.png"), {"--seconds", "1"}));
  ASSERT_EQ(png.exitCode, 0) << png.err;
  png_image image;
  // libpng's simplified reader wants the structure zeroed and its version set before the first
  // call.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  // This call reads just the header, which is enough for the size; png_image_free then drops the
  // reader without decoding any pels.
  ASSERT_NE(png_image_begin_read_from_file(&image, folder.file("last.png").c_str()), 0);
  EXPECT_EQ(image.width, 160u);
  EXPECT_EQ(image.height, 120u);
  png_image_free(&image);

  const auto dry = dvtest::runDormivue(
      folder, {"record", dvtest::boxmoverPath(), "--seconds", "1", "--start-time", "4242", "--size",
               "160x120", "--trace", folder.file("dry.jsonl")});
  ASSERT_EQ(dry.exitCode, 0) << dry.err;
  const auto names = folder.files();
  // last.png is still there from the run above, so the dry run may add the journal and nothing
  // else. Sets make the listing's order irrelevant.
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()),
            (std::set<std::string>{"last.png", "dry.jsonl"}));
  const auto journal = dvtest::lines(dvtest::readFile(folder.file("dry.jsonl")));
  ASSERT_FALSE(journal.empty());
  EXPECT_NE(journal[0].find("\"op\":\"journal\""), std::string::npos);
  EXPECT_NE(journal[0].find("\"width\":160"), std::string::npos);
  EXPECT_NE(journal[0].find(dvtest::boxmoverPath()), std::string::npos);
}

// Until the recording has begun writing; false if the program ended first.
bool temporaryFileAppears(const ScratchFolder& folder, pid_t pid) {
  const auto written = [&] {
    for (const auto& name : folder.files()) {
      // The name is tested first, so the size is asked only of temporary files; an empty one does
      // not count as begun.
      if (name.find(".tmp-") != std::string::npos &&
          std::filesystem::file_size(folder.file(name)) > 0) {
        return true;
      }
    }
    return false;
  };
  // The wait ends on either event, so written() is asked once more to tell which it was.
  return dvtest::waitUntil([&] { return written() || !dvtest::processAlive(pid); }) && written();
}

TEST(Record, SigtermStopsTheSaverAndLeavesAValidFile) {
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    ScratchFolder folder;
    // Long enough that the signal always comes first.
    const pid_t pid = dvtest::startDormivue(
        folder, {"record", dvtest::boxmoverPath(), "-o", folder.file("long.gif"), "--seconds",
                 "36000", "--size", "640x480"});
    ASSERT_GT(pid, 0);
    // Signalling before any output exists would test an early exit, not the closing of a
    // half-written recording.
    ASSERT_TRUE(temporaryFileAppears(folder, pid));
    kill(pid, signal);
    const auto result = dvtest::waitDormivue(folder, pid);
    // The shell's convention for death by signal: 143 for SIGTERM (15), 130 for SIGINT (2).
    EXPECT_EQ(result.exitCode, 128 + signal) << result.err;
    EXPECT_NE(result.err.find("stopped by"), std::string::npos) << result.err;
    const auto gif = hosttest::readGif(folder.file("long.gif"));
    ASSERT_TRUE(gif.ok) << gif.error;
    // How many frames were written before the signal depends on timing, so only the first is
    // certain.
    EXPECT_GE(gif.images.size(), 1u);
    EXPECT_EQ(folder.files(), std::vector<std::string>{"long.gif"});
  }
}

}  // namespace

namespace {

// The saver modules of this build, where they have been built: the host's timeline
// and the module's together must repeat exactly, and the frames compressed on several
// threads must land in the file as one thread writes them.
TEST(Record, EverySaverModuleRecordsTheSameBytesTwiceAndOnAnyNumberOfThreads) {
  for (const host::BuiltModule& built : host::builtModules) {
    const char* module = built.name;
    SCOPED_TRACE(module);
    const std::string file = std::string(DV_MODULE_DIR) + "/" + module + ".so";
    // A module that was not built is passed over, not failed.
    if (!std::filesystem::exists(file)) continue;
    ScratchFolder folder;
    // One thread gives the reference; the two runs on three threads are each compared with it, the
    // second to catch an order that varies between runs.
    for (const auto& [name, threads] : {std::pair{"a.gif", "1"}, {"b.gif", "3"}, {"c.gif", "3"}}) {
      const auto result =
          dvtest::runDormivue(folder,
                              {"record", module, "-o", folder.file(name), "--seconds", "2",
                               "--size", "320x240", "--start-time", "777", "--threads", threads},
                              {{"DORMIVUE_MODULE_PATH", DV_MODULE_DIR}});
      ASSERT_EQ(result.exitCode, 0) << result.err;
    }
    const std::string first = dvtest::readFile(folder.file("a.gif"));
    EXPECT_GT(first.size(), 0u);
    EXPECT_TRUE(first == dvtest::readFile(folder.file("b.gif"))) << "one thread, then three";
    EXPECT_TRUE(first == dvtest::readFile(folder.file("c.gif"))) << "three threads again";
  }
}

}  // namespace
