// Desktop pictures as users have them: every PNG encoding, pictures far larger than
// the screen, headers that lie, files cut short, and names that are no file at all.
#include "desktop/picture_file.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// One way to store the same test picture. writePng turns bitDepth into whole bytes, so it must be
// 8 or 16; a smaller depth would give rows of no bytes.
struct Encoding {
  const char* name;
  int colourType;
  int bitDepth;
  int interlace;
};

// The pel at (x, y) of every test picture.
uint32_t pattern(uint32_t x, uint32_t y) {
  // Red follows x, green follows y and blue mixes both, so swapped axes show up as wrong colours.
  // The masks keep each channel in its own byte: (1, 2) gives 0x251603.
  return ((x * 37) & 0xFF) << 16 | ((y * 11) & 0xFF) << 8 | ((x ^ y) & 0xFF);
}

uint8_t greyOf(uint32_t rgb) {
  return static_cast<uint8_t>(rgb >> 16);
}

// Written with libpng's low-level calls, which alone make interlaced files.
void writePng(const std::string& path, uint32_t width, uint32_t height, const Encoding& e) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, file);
  png_set_IHDR(png, info, width, height, e.bitDepth, e.colourType, e.interlace,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> palette;
  if (e.colourType == PNG_COLOR_TYPE_PALETTE) {
    // Entry i is (i, 255 - i, 7), a rule that expectedPel repeats; change one and the other must
    // follow.
    for (int i = 0; i < 256; ++i) {
      palette.push_back(png_color{static_cast<png_byte>(i), static_cast<png_byte>(255 - i), 7});
    }
    png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  }
  png_write_info(png, info);
  const int channels = png_get_channels(png, info);
  const int bytes = e.bitDepth / 8;
  std::vector<png_byte> row(size_t{width} * channels * bytes);
  // Adam7 takes seven passes. libpng wants every full row again in each of them and picks out the
  // pels itself; without interlacing there is a single pass.
  const int passes = png_set_interlace_handling(png);
  for (int pass = 0; pass < passes; ++pass) {
    for (uint32_t y = 0; y < height; ++y) {
      for (uint32_t x = 0; x < width; ++x) {
        const uint32_t rgb = pattern(x, y);
        const uint8_t rgba[4] = {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                                 static_cast<uint8_t>(rgb), 255};
        uint8_t values[4];
        int count = channels;
        if (e.colourType == PNG_COLOR_TYPE_PALETTE) {
          values[0] = static_cast<uint8_t>(x + y);
        } else if ((e.colourType & PNG_COLOR_MASK_COLOR) == 0) {
          values[0] = greyOf(rgb);
          // Opaque alpha, written only when there are two channels; plain grey stops after the
          // first value.
          values[1] = 255;
        } else {
          std::copy(rgba, rgba + 4, values);
        }
        for (int c = 0; c < count; ++c) {
          // At 16 bits the same byte fills both halves, 0x25 becoming 0x2525, so byte order does
          // not matter and a reduction to 8 bits gives 0x25 back.
          for (int b = 0; b < bytes; ++b) row[(size_t{x} * channels + c) * bytes + b] = values[c];
        }
      }
      png_write_row(png, row.data());
    }
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
}

uint32_t expectedPel(const Encoding& e, uint32_t x, uint32_t y) {
  const uint32_t rgb = pattern(x, y);
  // The palette must be tested first, because its colour type carries the colour bit too and would
  // pass for plain RGB below. At (1, 2) the index is 3 and the pel 0x03FC07.
  if (e.colourType == PNG_COLOR_TYPE_PALETTE) {
    const uint32_t i = (x + y) & 0xFF;
    return i << 16 | (255 - i) << 8 | 7;
  }
  if ((e.colourType & PNG_COLOR_MASK_COLOR) == 0) return greyOf(rgb) * 0x010101u;
  return rgb;
}

class PictureFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "dv-picture-XXXXXX").string();
    // mkdtemp writes the real name over the X's in the string itself, so folder_ can only be set
    // after it.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { fs::remove_all(folder_); }
  std::string file(const char* name) const { return (folder_ / name).string(); }

  fs::path folder_;
};

TEST_F(PictureFile, EveryEncodingGivesThePelsItHolds) {
  const Encoding encodings[] = {
      {"rgb 8", PNG_COLOR_TYPE_RGB, 8, PNG_INTERLACE_NONE},
      {"rgb 16", PNG_COLOR_TYPE_RGB, 16, PNG_INTERLACE_NONE},
      {"rgba 8", PNG_COLOR_TYPE_RGBA, 8, PNG_INTERLACE_NONE},
      {"grey 8", PNG_COLOR_TYPE_GRAY, 8, PNG_INTERLACE_NONE},
      {"grey and alpha 8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, PNG_INTERLACE_NONE},
      {"palette", PNG_COLOR_TYPE_PALETTE, 8, PNG_INTERLACE_NONE},
      {"rgb 8 interlaced", PNG_COLOR_TYPE_RGB, 8, PNG_INTERLACE_ADAM7},
      {"palette interlaced", PNG_COLOR_TYPE_PALETTE, 8, PNG_INTERLACE_ADAM7},
  };
  // Asking for a screen of the picture's own size leaves nothing to thin, so each pel can be
  // compared. Sides of 37 and 23 are not multiples of 8, which leaves Adam7 with incomplete blocks
  // at the edges.
  for (const Encoding& e : encodings) {
    SCOPED_TRACE(e.name);
    writePng(file("p.png"), 37, 23, e);
    dv::Picture picture;
    std::string error;
    ASSERT_TRUE(host::readPicture(file("p.png"), 37, 23, picture, error)) << error;
    ASSERT_EQ(picture.width, 37);
    ASSERT_EQ(picture.height, 23);
    for (uint32_t y = 0; y < 23; ++y) {
      for (uint32_t x = 0; x < 37; ++x) {
        ASSERT_EQ(picture.rgb[y * 37 + x], expectedPel(e, x, y)) << x << "," << y;
      }
    }
  }
}

// A picture many times the screen keeps every step-th pel, the middle one of each
// step, and stays at least the screen's size on the side that fills it.
TEST_F(PictureFile, ALargePictureIsThinnedAsItIsRead) {
  for (const int interlace : {PNG_INTERLACE_NONE, PNG_INTERLACE_ADAM7}) {
    SCOPED_TRACE(interlace);
    const Encoding e{"rgb", PNG_COLOR_TYPE_RGB, 8, interlace};
    writePng(file("big.png"), 1000, 400, e);
    dv::Picture picture;
    std::string error;
    ASSERT_TRUE(host::readPicture(file("big.png"), 64, 48, picture, error)) << error;
    // The width alone would allow a step of 1000 / 64 = 15, but that leaves only 26 rows for a
    // screen of 48. The smaller step gives 1000 / 8 = 125 by 400 / 8 = 50.
    const int step = 8;  // 400 / 48, the side that fills the screen
    EXPECT_EQ(picture.width, 125);
    EXPECT_EQ(picture.height, 50);
    EXPECT_GE(picture.height, 48);
    // The first, an inner and the last pel of each side. Column 124 comes from source column 124 *
    // 8 + 4 = 996, still inside the 1000.
    for (uint32_t y : {0u, 17u, 49u}) {
      for (uint32_t x : {0u, 60u, 124u}) {
        EXPECT_EQ(picture.rgb[y * picture.width + x],
                  pattern(x * step + step / 2, y * step + step / 2))
            << x << "," << y;
      }
    }
  }
}

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A signature and a header chunk that claims `width` x `height`, with a right CRC:
// 33 bytes, all a crafted file needs to ask for any amount of memory.
std::string headerClaiming(uint32_t width, uint32_t height) {
  // The CRC covers the chunk's type and data but not its length, so the type opens this string and
  // the length is put in front only afterwards.
  std::string chunk = "IHDR";
  for (const uint32_t side : {width, height}) {
    for (int shift = 24; shift >= 0; shift -= 8) chunk += static_cast<char>(side >> shift);
  }
  // The explicit length keeps the zero bytes, at which a plain C string would end. These five and
  // the two sides make up the 13 data bytes that the length field states.
  chunk += std::string("\x08\x02\x00\x00\x00", 5);
  const uLong crc =
      crc32(0, reinterpret_cast<const Bytef*>(chunk.data()), static_cast<uInt>(chunk.size()));
  std::string out = "\x89PNG\r\n\x1a\n";
  out += std::string("\x00\x00\x00\x0d", 4) + chunk;
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(crc >> shift);
  return out;
}

TEST_F(PictureFile, BadPicturesGetALineThatSaysWhatIsWrong) {
  writePng(file("small.png"), 40, 40, {"rgb", PNG_COLOR_TYPE_RGB, 8, PNG_INTERLACE_NONE});
  const std::string small = fileBytes(file("small.png"));
  std::ofstream(file("cut.png"), std::ios::binary) << small.substr(0, small.size() / 2);
  // The file ends right after its header, so the answer "too large" instead of "cut short" shows
  // that the claimed size is judged before any pel data is missed.
  std::ofstream(file("claims.png"), std::ios::binary) << headerClaiming(16384, 16384);
  std::ofstream(file("above.png"), std::ios::binary) << headerClaiming(8193, 8193);
  std::ofstream(file("text.png")) << "not a picture\n";
  fs::create_directory(file("folder.png"));
  ASSERT_EQ(mkfifo(file("fifo.png").c_str(), 0600), 0);

  struct Case {
    const char* name;
    const char* says;
  };
  const Case cases[] = {
      {"cut.png", "cut short"},
      {"claims.png", "too large: 16384x16384"},
      {"above.png", "too large: 8193x8193"},
      {"text.png", "cannot read the picture"},
      {"none.png", "No such file"},
      {"folder.png", "not a regular file"},
      {"fifo.png", "not a regular file"},  // opening a FIFO would wait for a writer
  };
  // none.png is deliberately never created. Each message must name the file as well as the cause,
  // and a failed read must leave no pels behind.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dv::Picture picture;
    std::string error;
    EXPECT_FALSE(host::readPicture(file(c.name), 64, 48, picture, error));
    EXPECT_NE(error.find(c.name), std::string::npos) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_TRUE(picture.rgb.empty());
  }
}

}  // namespace
