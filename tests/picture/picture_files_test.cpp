/*
 * Takes pictures through files in a temporary folder and checks that reading goes by the content
 * and writing by the format chosen from the output's name. The codecs' results in memory are the
 * reference for the bytes written and the pixels read. Header reading is checked apart, also on
 * cut and foreign files, where the result is empty and nothing is thrown.
 */
#include "picture_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "failure.h"
#include "format_registry.h"
#include "jpeg_decoder.h"
#include "jpeg_encoder.h"
#include "jpeg_fixtures.h"
#include "picture_checks.h"
#include "png_format.h"
#include "test_files.h"

namespace unveil {
namespace {

using namespace unveil::testing;

TEST(PictureFiles, InputKindIsRecognisedByContentNotByName) {
  TemporaryFolder folder;
  const Picture picture = gradient(16, 16);
  // A PNG named .jpg and a JPEG named .png.
  writeFile(folder / "png.jpg", encodePng(picture));
  const std::vector<std::uint8_t> jpeg = encodeJpeg(picture);
  writeFile(folder / "jpeg.png", jpeg);
  EXPECT_EQ(formatOfFile(folder / "png.jpg").name(), "PNG");
  EXPECT_EQ(formatOfFile(folder / "jpeg.png").name(), "JPEG");
  // PNG is lossless, so its pixels are compared with the picture itself; JPEG is not, so its
  // reference is what decodeJpeg makes of the same bytes.
  EXPECT_TRUE(samePixels(readPictureFile(folder / "png.jpg"), picture));
  EXPECT_TRUE(samePixels(readPictureFile(folder / "jpeg.png"), decodeJpeg(jpeg)));

  const std::string text = "not a picture";
  writeFile(folder / "text.png", std::vector<std::uint8_t>(text.begin(), text.end()));
  try {
    readPictureFile(folder / "text.png");
    ADD_FAILURE() << "a text file was read";
  } catch (const JpegFailure& failure) {
    EXPECT_EQ(failure.code(), 53);
  }
}

TEST(PictureFiles, AMissingFileFailsWithThePathAndTheReason) {
  TemporaryFolder folder;
  const std::string path = folder / "missing.png";
  const std::string message = "ファイル " + path + " は開けません。 " + std::strerror(ENOENT) + " ";
  // The unary plus turns each lambda into a plain function pointer. Two lambdas have different
  // types, and the braced list needs a single one.
  for (const auto& read : {+[](const std::string& p) { readPictureFile(p); },
                           +[](const std::string& p) { formatOfFile(p); }}) {
    try {
      read(path);
      ADD_FAILURE() << "a missing file was read";
    } catch (const FileFailure& failure) {
      EXPECT_EQ(failure.what(), message);
    }
  }
}

TEST(PictureFiles, WritesEachFormatAsItsEncoderDoes) {
  TemporaryFolder folder;
  const Picture picture = gradient(19, 13);
  for (const std::string name : {"out.JPG", "out.png"}) {
    const std::string path = folder / name;
    const PictureFormat& format = *formatForOutputName(path);
    writePictureFile(path, format, picture);
    EXPECT_EQ(contentsOf(path), format.encode(picture)) << name;
  }
  // The loop compares with whatever format was chosen, so it would also pass with the wrong one;
  // this ties the capital .JPG to JPEG.
  EXPECT_EQ(contentsOf(folder / "out.JPG"), encodeJpeg(picture));
  EXPECT_TRUE(samePixels(readPictureFile(folder / "out.png"), picture));
}

TEST(PictureFiles, HeaderIsReadFromTheFirstBytesOfEachFormat) {
  TemporaryFolder folder;
  const Picture picture = gradient(37, 21);
  const Picture grey = Picture::greyPalette(5, 3, {packColor(0, 0, 0), packColor(9, 9, 9)});
  // A marker segment before the frame header, as cameras write theirs.
  std::vector<std::uint8_t> withComment = encodeJpeg(picture);
  // Goes in behind the two bytes of the start marker. FF FE opens a comment, and its length 00 05
  // counts its own two bytes and the three letters.
  withComment.insert(withComment.begin() + 2, {0xFF, 0xFE, 0x00, 0x05, 'a', 'b', 'c'});
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::optional<PictureKind> kind;  // nothing: no header
    bool heldWhole;
  } cases[] = {
      {"JPEG", encodeJpeg(picture), PictureKind::DirectColour, false},
      {"JPEG after a comment", withComment, PictureKind::DirectColour, false},
      {"progressive JPEG", compressFixture(rgbFixtureOf(picture), true, 80),
       PictureKind::DirectColour, true},
      {"PNG", encodePng(picture), PictureKind::DirectColour, false},
      {"grey PNG", encodePng(grey), PictureKind::GreyPalette, false},
      {"text", {'h', 'e', 'l', 'l', 'o'}, std::nullopt, false},
      {"JPEG cut before its frame", {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10}, std::nullopt, false},
  };
  for (const auto& c : cases) {
    writeFile(folder / "file", c.bytes);
    const std::optional<PictureHeader> header = readPictureHeader(folder / "file");
    ASSERT_EQ(header.has_value(), c.kind.has_value()) << c.name;
    if (!header) continue;
    const bool isGrey = c.kind == PictureKind::GreyPalette;
    EXPECT_EQ(header->width, isGrey ? 5 : 37) << c.name;
    EXPECT_EQ(header->height, isGrey ? 3 : 21) << c.name;
    EXPECT_EQ(header->kind, *c.kind) << c.name;
    // The whole picture's coefficients, or a few rows' buffers.
    EXPECT_EQ(header->readerBytes >= std::uint64_t{2} * 3 * 37 * 21 + (1 << 20), c.heldWhole)
        << c.name;
  }
  // Unlike readPictureFile, which throws FileFailure for a missing file, this gives an empty
  // result.
  EXPECT_FALSE(readPictureHeader(folder / "missing"));
}

}  // namespace
}  // namespace unveil
