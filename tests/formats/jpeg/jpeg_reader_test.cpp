/*
 * Tests JPEG decoding from two sides. The first half opens a PictureReader on bytes in memory or
 * on a file, reads it in bands of several heights and compares the joined rows with what
 * decodeJpeg gives for the same bytes; failures on opening are compared by code or message. The
 * second half tests decodeJpeg itself, on which those comparisons rest: colour, grey palettes,
 * four-component files, damaged data, error codes and the limits on size and scans. Fixtures are
 * compressed on the spot, and broken files are made by cutting or changing bytes of good ones.
 */
#include "jpeg_reader.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>

#include "failure.h"
#include "jpeg_failure.h"
#include "jpeg_fixtures.h"
#include "jpeg_format.h"
#include "picture_codecs.h"
#include "test_files.h"

namespace unveil {
namespace {

using testing::compressFixture;
using testing::FixtureColour;
using testing::patternFixture;

struct JpegFile {
  const char* name;
  std::vector<std::uint8_t> bytes;
};

// Keeps the first size bytes. The size must not exceed the file's, or the range would run past its
// end.
std::vector<std::uint8_t> cutAt(const std::vector<std::uint8_t>& jpeg, std::size_t size) {
  return std::vector<std::uint8_t>(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(size));
}

// One of each kind of file the decoder meets. Heights of 35 and more span
// several 16-row MCU rows and end in a partial band.
std::vector<JpegFile> everyKindOfFile() {
  const std::vector<std::uint8_t> baseline = encodeJpeg(testing::gradientPicture(64, 64));
  // The cut for the truncated file is measured from here, so its headers stay complete and half of
  // the coded data is left.
  const std::size_t dataStart = testing::firstScanDataOffset(baseline);
  const std::vector<std::uint8_t> progressive =
      compressFixture(patternFixture(FixtureColour::Rgb, 50, 41), true);
  return {
      {"three components", compressFixture(patternFixture(FixtureColour::Rgb, 61, 35))},
      {"greyscale", compressFixture(patternFixture(FixtureColour::Grey, 45, 37))},
      {"CMYK", compressFixture(patternFixture(FixtureColour::Cmyk, 29, 23))},
      {"YCCK", compressFixture(patternFixture(FixtureColour::Ycck, 31, 19))},
      {"progressive", progressive},
      {"progressive greyscale", compressFixture(patternFixture(FixtureColour::Grey, 40, 33), true)},
      {"truncated", cutAt(baseline, dataStart + (baseline.size() - dataStart) / 2)},
      {"truncated progressive", cutAt(progressive, progressive.size() * 2 / 3)},
  };
}

enum class From { Memory, File };

class JpegReaderTest : public ::testing::Test {
 protected:
  // The file variant writes input.jpg anew at each call, so a reader from an earlier call should
  // be gone by then; the loops below hold one reader at a time.
  std::unique_ptr<PictureReader> open(const std::vector<std::uint8_t>& jpeg, From from) {
    if (from == From::Memory) return jpegFormat().openReader(jpeg);
    const std::string path = folder_ / "input.jpg";
    testing::writeFile(path, jpeg);
    return jpegFormat().openReader(fileSource(path));
  }

  // Also the parent of the path that must be missing, and itself the folder that cannot be read as
  // a picture, in the test of files that cannot be opened.
  testing::TemporaryFolder folder_;
};

// All rows, read band rows at a time; each call gives a full band until the
// last, and 0 after it.
std::vector<std::uint8_t> readInBands(PictureReader& decoder, std::int32_t band) {
  std::vector<std::uint8_t> rows;
  std::vector<std::uint8_t> buffer(decoder.rowBytes() * static_cast<std::size_t>(band));
  std::int32_t rowsRead = 0;
  for (;;) {
    // With 35 rows in bands of 16 this gives 16, 16, 3 and then 0, so the call that ends the loop
    // is checked by the same line as the others.
    const std::int32_t expected = std::min(band, decoder.height() - rowsRead);
    const std::int32_t count = decoder.readRows(buffer.data(), band);
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and this
    // function returns the rows.
    EXPECT_EQ(count, expected) << "band at row " << rowsRead;
    rowsRead += count;
    if (count == 0) break;
    // Only the rows just read are copied: after a short last band the rest of the buffer still
    // holds rows of the band before.
    rows.insert(rows.end(), buffer.begin(),
                buffer.begin() + static_cast<std::ptrdiff_t>(decoder.rowBytes() * count));
  }
  // A reader that has come to its end must stay there, not fail or start again.
  EXPECT_EQ(decoder.readRows(buffer.data(), band), 0) << "after the end";
  return rows;
}

TEST_F(JpegReaderTest, BandsFromMemoryOrFileAreTheWholePicture) {
  for (const JpegFile& file : everyKindOfFile()) {
    const Picture whole = decodeJpeg(file.bytes);
    // The picture is taken as one run of bytes from row 0, width × height × bytes per pixel long.
    // This holds only while its rows follow each other without padding, and the comparison needs
    // the reader's rowBytes to have none either.
    const std::uint8_t* pixels = whole.row(0);
    const std::vector<std::uint8_t> expected(
        pixels,
        pixels + static_cast<std::size_t>(whole.width()) * whole.height() * whole.bytesPerPixel());
    for (const From from : {From::Memory, From::File}) {
      // Bands of 1 and 7 rows start and end inside the 16-row MCU rows, so the reader has to carry
      // on from the middle of one; the last value asks for the whole picture in one call.
      for (const std::int32_t band : {1, 7, 16, whole.height()}) {
        SCOPED_TRACE(std::string(file.name) + (from == From::File ? ", file" : ", memory") +
                     ", bands of " + std::to_string(band));
        const std::unique_ptr<PictureReader> decoder = open(file.bytes, from);
        // The sizes stop the test if they differ, since readInBands goes by the reader's own
        // height and a wrong one would only show up as different rows.
        ASSERT_EQ(decoder->width(), whole.width());
        ASSERT_EQ(decoder->height(), whole.height());
        EXPECT_EQ(decoder->layout(), whole.layout());
        EXPECT_TRUE(readInBands(*decoder, band) == expected) << "rows differ";
      }
    }
  }
}

TEST_F(JpegReaderTest, FailsAsDecodeJpegDoes) {
  const std::vector<std::uint8_t> valid = encodeJpeg(testing::gradientPicture(16, 16));
  struct Case {
    const char* name;
    std::vector<std::uint8_t> data;
    int code;
  };
  // The codes are libjpeg's message numbers. The same kinds of input appear with the same codes in
  // FailsWithLibjpegsCode below, so a change to one table belongs in the other too.
  const Case cases[] = {
      {"not a JPEG", {'B', 'M', 0x3A, 0, 0, 0, 0, 0, 0, 0, 0x36, 0, 0, 0}, 53},
      {"empty", {}, 42},
      {"cut before the image", cutAt(valid, testing::markerOffset(valid, 0xC0)), 51},
      {"two components",
       compressFixture({8, 8, FixtureColour::TwoComponents, std::vector<std::uint8_t>(128, 90)}),
       27},
  };
  for (const Case& c : cases) {
    for (const From from : {From::Memory, From::File}) {
      SCOPED_TRACE(std::string(c.name) + (from == From::File ? ", file" : ", memory"));
      try {
        // The reader is dropped without reading a row, so the failure has to come from opening it,
        // from memory and from a file alike.
        open(c.data, from);
        ADD_FAILURE() << "decoded";
      } catch (const JpegFailure& failure) {
        EXPECT_EQ(failure.code(), c.code);
      }
    }
  }
}

TEST_F(JpegReaderTest, AFileThatCannotBeOpenedFailsAsReadingItWould) {
  struct Case {
    const char* name;
    std::string path;
    int error;
  };
  // On Linux a folder can be opened for reading and gives EISDIR only when it is read, yet
  // constructing the PictureInput must already report it.
  const Case cases[] = {
      {"missing file", folder_ / "missing.jpg", ENOENT},
      {"folder", folder_.path().string(), EISDIR},
  };
  for (const Case& c : cases) {
    try {
      PictureInput input(c.path);
      ADD_FAILURE() << c.name << " decoded";
    } catch (const FileFailure& failure) {
      // The whole message is compared, with the system's text for the error and the space after
      // it.
      EXPECT_EQ(std::string(failure.what()),
                "ファイル " + c.path + " は開けません。 " + std::strerror(c.error) + " ")
          << c.name;
    }
  }
}

}  // namespace
}  // namespace unveil

namespace unveil {
namespace {

using testing::compressFixture;
using testing::FixtureColour;
using testing::FixtureImage;
using testing::markerOffset;

// The largest difference of any channel of any pixel.
int largestDifference(const Picture& a, const Picture& b) {
  // The loops run over the size of a, so b must be at least as large. Pixels are compared as
  // colours through readPixel, whatever the layout of either picture.
  int largest = 0;
  for (std::int32_t y = 0; y < a.height(); ++y) {
    for (std::int32_t x = 0; x < a.width(); ++x) {
      const Channels p = splitColor(a.readPixel(x, y));
      const Channels q = splitColor(b.readPixel(x, y));
      largest = std::max({largest, std::abs(p.R - q.R), std::abs(p.G - q.G), std::abs(p.B - q.B)});
    }
  }
  return largest;
}

// A ramp from 0 at the left to 255 at the right, the same in every row. The width must be at least
// 2, or the division is by zero. At width 16 the steps are 17; at width 236, column 100 gets 25500
// / 235 = 108.
FixtureImage greyRamp(int width, int height) {
  FixtureImage image{width, height, FixtureColour::Grey, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      image.samples.push_back(static_cast<std::uint8_t>(x * 255 / (width - 1)));
  }
  return image;
}

// Blocks of 8 × 8 (whole JPEG blocks, no chroma sampling) of the given C, M,
// Y, K samples, side by side.
FixtureImage cmykBlocks(FixtureColour colour,
                        const std::vector<std::array<std::uint8_t, 4>>& blocks) {
  const int width = 8 * static_cast<int>(blocks.size());
  FixtureImage image{width, 8, colour, {}};
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < width; ++x) {
      // Columns 0 to 7 take the first block, 8 to 15 the second, and so on; five blocks make a
      // picture of 40 × 8.
      const auto& block = blocks[static_cast<std::size_t>(x / 8)];
      image.samples.insert(image.samples.end(), block.begin(), block.end());
    }
  }
  return image;
}

TEST(DecodeJpeg, ThreeComponentsGiveDirectColour) {
  const Picture source = testing::gradientPicture(61, 35);
  for (const bool progressive : {false, true}) {
    const Picture decoded = decodeJpeg(compressFixture(testing::rgbFixtureOf(source), progressive));
    EXPECT_EQ(decoded.kind(), PictureKind::DirectColour) << "progressive " << progressive;
    ASSERT_EQ(decoded.width(), 61);
    ASSERT_EQ(decoded.height(), 35);
    // JPEG is lossy, so the source comes back only nearly; 6 is the most a channel may be off.
    EXPECT_LE(largestDifference(decoded, source), 6) << "progressive " << progressive;
  }
}

TEST(DecodeJpeg, ProgressiveFilesDecodeLikeTheirBaselineTwin) {
  // One image goes through both calls, which differ only in the progressive flag, so a difference
  // in the results comes from the order of coding.
  const FixtureImage image = testing::rgbFixtureOf(testing::gradientPicture(40, 24));
  const Picture baseline = decodeJpeg(compressFixture(image, false, 90));
  const Picture progressive = decodeJpeg(compressFixture(image, true, 90));
  // Same coefficients, decoded whole: block smoothing only touches the
  // picture while scans are missing, so the two agree closely.
  EXPECT_LE(largestDifference(baseline, progressive), 1);
}

TEST(DecodeJpeg, GreyscaleGivesLibjpegs236GreyPalette) {
  const FixtureImage ramp = greyRamp(236, 16);
  const Picture decoded = decodeJpeg(compressFixture(ramp));
  ASSERT_EQ(decoded.kind(), PictureKind::GreyPalette);
  // The size is asserted before the loop, which would otherwise index past the end of a shorter
  // palette.
  ASSERT_EQ(decoded.palette().size(), 236u);
  for (std::size_t index = 0; index < 236; ++index) {
    // 236 greys spread evenly over 0 to 255, rounded to the nearest by adding half of 235 before
    // dividing. Entry 100 is 25617 / 235 = 109, where plain division would give 108; the last
    // entry is 255.
    const std::int32_t grey = static_cast<std::int32_t>((index * 255 + 117) / 235);
    ASSERT_EQ(decoded.palette()[index], packColor(grey, grey, grey)) << "entry " << index;
  }
  // Floyd-Steinberg keeps each pixel within a palette step of the ramp.
  for (std::int32_t y = 0; y < 16; ++y) {
    for (std::int32_t x = 0; x < 236; ++x) {
      const int expected = ramp.samples[static_cast<std::size_t>(y * 236 + x)];
      // Red alone is enough, as the palette was just shown to hold only greys. Its entries lie
      // about 1.09 apart, so 3 leaves room for JPEG loss besides the dithering.
      ASSERT_LE(std::abs(splitColor(decoded.readPixel(x, y)).R - expected), 3)
          << "pixel " << x << ", " << y;
    }
  }
}

TEST(DecodeJpeg, GreyscalePicturesStayGreyWhenWritten) {
  Picture decoded = decodeJpeg(compressFixture(greyRamp(16, 8)));
  for (const PackedColor written : {packColor(255, 0, 0), packColor(12, 200, 77), 0xFFFFFFu}) {
    decoded.writePixel(3, 4, written);
    const Channels read = splitColor(decoded.readPixel(3, 4));
    EXPECT_TRUE(read.R == read.G && read.G == read.B) << "written " << written;
    const Channels channels = splitColor(written);
    // The grey must lie within 2 of the mean of the three channels, compared threefold so that the
    // mean needs no rounding. Pure red has the mean 85, so 83 to 87 pass.
    EXPECT_LE(std::abs(3 * read.R - (channels.R + channels.G + channels.B)), 3 * 2)
        << "written " << written;
  }
}

TEST(DecodeJpeg, FourComponentsMultiplyEachInkByK) {
  // Each block: C, M, Y, K stored, then R, G, B = C × K div 255 and so on.
  struct Case {
    std::array<std::uint8_t, 4> stored;
    Channels expected;
  };
  // K at 255 leaves the other samples as they are, and K at 0 makes the pixel black whatever they
  // hold. In the last case 200 × 128 / 255 = 100.4 gives 100, and likewise 100 gives 50 and 50
  // gives 25.
  const Case cases[] = {
      {{255, 255, 255, 255}, {255, 255, 255}}, {{255, 255, 255, 0}, {0, 0, 0}},
      {{200, 100, 50, 0}, {0, 0, 0}},          {{255, 128, 0, 255}, {255, 128, 0}},
      {{200, 100, 50, 128}, {100, 50, 25}},
  };
  std::vector<std::array<std::uint8_t, 4>> blocks;
  // The blocks keep the order of the cases, so the index of a case also finds its block in the
  // decoded picture.
  for (const Case& c : cases) blocks.push_back(c.stored);

  for (const FixtureColour colour : {FixtureColour::Cmyk, FixtureColour::Ycck}) {
    const Picture decoded = decodeJpeg(compressFixture(cmykBlocks(colour, blocks)));
    ASSERT_EQ(decoded.kind(), PictureKind::DirectColour);
    for (std::size_t index = 0; index < std::size(cases); ++index) {
      // The middle of a flat block; YCCK passes through a colour transform
      // and may be off by one.
      const Channels read =
          splitColor(decoded.readPixel(static_cast<std::int32_t>(8 * index + 4), 4));
      const Channels& expected = cases[index].expected;
      // A flat block is coded by its DC coefficient alone, 8 × (sample − 128), which comes back
      // exactly while its quantisation step is below 8. CMYK therefore allows no difference.
      const int tolerance = colour == FixtureColour::Cmyk ? 0 : 1;
      EXPECT_LE(std::abs(read.R - expected.R), tolerance)
          << "block " << index << " colour " << int(colour);
      EXPECT_LE(std::abs(read.G - expected.G), tolerance)
          << "block " << index << " colour " << int(colour);
      EXPECT_LE(std::abs(read.B - expected.B), tolerance)
          << "block " << index << " colour " << int(colour);
    }
  }
}

TEST(DecodeJpeg, CutOrDamagedDataStillDecodes) {
  const Picture source = testing::gradientPicture(64, 64);
  const std::vector<std::uint8_t> whole = encodeJpeg(source);
  const Picture intact = decodeJpeg(whole);
  const std::size_t dataStart = testing::firstScanDataOffset(whole);

  std::vector<std::uint8_t> cut(
      whole.begin(),
      whole.begin() + static_cast<std::ptrdiff_t>(dataStart + (whole.size() - dataStart) / 2));
  // libjpeg would print its warning about the missing end; it must stay silent.
  ::testing::internal::CaptureStderr();
  const Picture fromCut = decodeJpeg(cut);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(fromCut.width(), 64);
  EXPECT_EQ(fromCut.height(), 64);
  // The rows coded before the cut come out as from the whole file.
  for (std::int32_t x = 0; x < 64; ++x) ASSERT_EQ(fromCut.readPixel(x, 0), intact.readPixel(x, 0));

  std::vector<std::uint8_t> damaged = whole;
  // Starting 40 bytes into the coded data and stopping 40 before the end leaves the headers and
  // the end marker whole. The XOR changes every byte it touches, and can also turn one into 0xFF,
  // which the decoder may take for the start of a marker.
  for (std::size_t at = dataStart + 40; at < whole.size() - 40; at += 97) damaged[at] ^= 0x5A;
  const Picture fromDamaged = decodeJpeg(damaged);
  // Only the size is checked, as the pixels after a damaged byte have no expected value.
  EXPECT_EQ(fromDamaged.width(), 64);

  const FixtureImage image = testing::rgbFixtureOf(source);
  const std::vector<std::uint8_t> progressive = compressFixture(image, true);
  // The cut is at two thirds of the whole file, headers included.
  const Picture fromCutProgressive = decodeJpeg(std::vector<std::uint8_t>(
      progressive.begin(),
      progressive.begin() + static_cast<std::ptrdiff_t>(progressive.size() * 2 / 3)));
  EXPECT_EQ(fromCutProgressive.height(), 64);
}

std::vector<std::uint8_t> bytesOf(const std::string& text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

TEST(DecodeJpeg, FailsWithLibjpegsCode) {
  const std::vector<std::uint8_t> valid = encodeJpeg(testing::gradientPicture(16, 16));
  std::vector<std::uint8_t> lossless = valid;
  // The offset is that of the marker's 0xFF, so the next byte is its code. Nothing else changes,
  // and the failure can only come from the coding process named there.
  lossless[markerOffset(valid, 0xC0) + 1] = 0xC3;  // SOF3, a process libjpeg does not decode
  // Keeps what lies before the marker and drops the marker itself, so a cut before 0xC0 leaves a
  // file with no frame header.
  const auto cutBefore = [&](std::uint8_t marker) {
    return std::vector<std::uint8_t>(
        valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(markerOffset(valid, marker)));
  };
  // 8 × 8 pixels of two components need exactly 128 samples.
  std::vector<std::uint8_t> twoComponents =
      compressFixture({8, 8, FixtureColour::TwoComponents, std::vector<std::uint8_t>(128, 90)});

  struct Case {
    const char* name;
    std::vector<std::uint8_t> data;
    int code;
  };
  // How far a file gets decides its code: without a frame it is 51, with a frame but no scan 59.
  const Case cases[] = {
      {"PNG file",
       {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'},
       53},
      {"BMP file", {'B', 'M', 0x3A, 0, 0, 0, 0, 0, 0, 0, 0x36, 0, 0, 0, 0x28, 0, 0, 0}, 53},
      {"text file", bytesOf("This is not a picture.\n"), 53},
      {"one byte", {0xFF}, 53},
      {"empty file", {}, 42},
      {"start of image only", {0xFF, 0xD8}, 51},
      {"start and end of image", {0xFF, 0xD8, 0xFF, 0xD9}, 51},
      {"tables but no frame", cutBefore(0xC0), 51},
      {"frame but no scan", cutBefore(0xDA), 59},
      {"unsupported coding process", lossless, 60},
      {"two components", twoComponents, 27},
  };
  for (const Case& c : cases) {
    try {
      decodeJpeg(c.data);
      ADD_FAILURE() << c.name << " decoded";
    } catch (const JpegFailure& failure) {
      EXPECT_EQ(failure.code(), c.code) << c.name;
      // The message carries the number and nothing else about the failure, so code 53 reads "JPEG
      // エラー #53".
      EXPECT_EQ(std::string(failure.what()), "JPEG エラー #" + std::to_string(c.code)) << c.name;
    }
  }
}

TEST(DecodeJpeg, RefusesAHugeHeaderBeforeAllocating) {
  std::vector<std::uint8_t> jpeg = encodeJpeg(testing::gradientPicture(16, 16));
  // SOF0: marker (2), length (2), precision (1), height (2), width (2)
  const std::size_t frame = markerOffset(jpeg, 0xC0);
  // Sizes are stored with the high byte first: 65000 is 253 × 256 + 232. It stays below libjpeg's
  // own limit of 65500 a side, so the refusal has to come from the check on the picture's size.
  jpeg[frame + 5] = jpeg[frame + 7] = 65000 / 256;
  jpeg[frame + 6] = jpeg[frame + 8] = 65000 % 256;
  try {
    decodeJpeg(jpeg);
    FAIL() << "a 65000 × 65000 header decoded";
  } catch (const PictureTooLargeFailure& failure) {
    // Only the dimensions are looked for, so the rest of the wording can change without failing
    // this test.
    EXPECT_NE(std::string(failure.what()).find("65000 × 65000"), std::string::npos)
        << failure.what();
  }
}

// A scan bomb stops at the scan past the limit, with the limit in the
// message; a file of exactly the limit still decodes.
TEST(DecodeJpeg, RefusesMoreThanAHundredScans) {
  const std::string refusal =
      "JPEG ファイルのスキャンが多すぎて扱えません。壊れたファイルの可能性があります "
      "(スキャン数の上限は 100)";
  for (const FixtureColour colour : {FixtureColour::Grey, FixtureColour::Rgb}) {
    const bool grey = colour == FixtureColour::Grey;
    // This call stands outside the try block, so a refusal at exactly 100 scans ends the test as
    // an uncaught exception.
    EXPECT_EQ(decodeJpeg(scanBomb(colour, 40, 24, 100)).width(), 40) << grey;
    try {
      decodeJpeg(scanBomb(colour, 40, 24, 101));
      ADD_FAILURE() << "101 scans decoded, grey " << grey;
    } catch (const JpegTooManyScansFailure& failure) {
      EXPECT_EQ(failure.what(), refusal) << grey;
    }
  }
}

}  // namespace
}  // namespace unveil
