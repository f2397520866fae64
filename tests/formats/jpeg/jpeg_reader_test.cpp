#include "jpeg_reader.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "failure.h"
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

std::vector<std::uint8_t> cutAt(const std::vector<std::uint8_t>& jpeg, std::size_t size) {
  return std::vector<std::uint8_t>(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(size));
}

// One of each kind of file the decoder meets. Heights of 35 and more span
// several 16-row MCU rows and end in a partial band.
std::vector<JpegFile> everyKindOfFile() {
  const std::vector<std::uint8_t> baseline = encodeJpeg(testing::gradientPicture(64, 64));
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
  std::unique_ptr<PictureReader> open(const std::vector<std::uint8_t>& jpeg, From from) {
    if (from == From::Memory) return jpegFormat().openReader(jpeg);
    const std::string path = folder_ / "input.jpg";
    testing::writeFile(path, jpeg);
    return jpegFormat().openReader(fileSource(path));
  }

  testing::TemporaryFolder folder_;
};

// All rows, read band rows at a time; each call gives a full band until the
// last, and 0 after it.
std::vector<std::uint8_t> readInBands(PictureReader& decoder, std::int32_t band) {
  std::vector<std::uint8_t> rows;
  std::vector<std::uint8_t> buffer(decoder.rowBytes() * static_cast<std::size_t>(band));
  std::int32_t rowsRead = 0;
  for (;;) {
    const std::int32_t expected = std::min(band, decoder.height() - rowsRead);
    const std::int32_t count = decoder.readRows(buffer.data(), band);
    EXPECT_EQ(count, expected) << "band at row " << rowsRead;
    rowsRead += count;
    if (count == 0) break;
    rows.insert(rows.end(), buffer.begin(),
                buffer.begin() + static_cast<std::ptrdiff_t>(decoder.rowBytes() * count));
  }
  EXPECT_EQ(decoder.readRows(buffer.data(), band), 0) << "after the end";
  return rows;
}

TEST_F(JpegReaderTest, BandsFromMemoryOrFileAreTheWholePicture) {
  for (const JpegFile& file : everyKindOfFile()) {
    const Picture whole = decodeJpeg(file.bytes);
    const std::uint8_t* pixels = whole.row(0);
    const std::vector<std::uint8_t> expected(
        pixels,
        pixels + static_cast<std::size_t>(whole.width()) * whole.height() * whole.bytesPerPixel());
    for (const From from : {From::Memory, From::File}) {
      for (const std::int32_t band : {1, 7, 16, whole.height()}) {
        SCOPED_TRACE(std::string(file.name) + (from == From::File ? ", file" : ", memory") +
                     ", bands of " + std::to_string(band));
        const std::unique_ptr<PictureReader> decoder = open(file.bytes, from);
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
  const Case cases[] = {
      {"missing file", folder_ / "missing.jpg", ENOENT},
      {"folder", folder_.path().string(), EISDIR},
  };
  for (const Case& c : cases) {
    try {
      PictureInput input(c.path);
      ADD_FAILURE() << c.name << " decoded";
    } catch (const FileFailure& failure) {
      EXPECT_EQ(std::string(failure.what()),
                "ファイル " + c.path + " は開けません。 " + std::strerror(c.error) + " ")
          << c.name;
    }
  }
}

}  // namespace
}  // namespace unveil
