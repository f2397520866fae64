#include "picture_files.h"

#include <gtest/gtest.h>

#include <cstring>

#include "failure.h"
#include "format_registry.h"
#include "jpeg_decoder.h"
#include "jpeg_encoder.h"
#include "picture_checks.h"
#include "png_format.h"
#include "test_files.h"

namespace unveil {
namespace {

using namespace unveil::testing;

TEST(PictureFiles, InputKindIsRecognisedByContentNotByName) {
  TemporaryFolder folder;
  const Picture picture = patternPicture(16, 16);
  // A PNG named .jpg and a JPEG named .png.
  writeFile(folder / "png.jpg", encodePng(picture));
  const std::vector<std::uint8_t> jpeg = encodeJpeg(picture);
  writeFile(folder / "jpeg.png", jpeg);
  EXPECT_EQ(formatOfFile(folder / "png.jpg").name(), "PNG");
  EXPECT_EQ(formatOfFile(folder / "jpeg.png").name(), "JPEG");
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
  const Picture picture = patternPicture(19, 13);
  for (const std::string name : {"out.JPG", "out.png"}) {
    const std::string path = folder / name;
    const PictureFormat& format = *formatForOutputName(path);
    writePictureFile(path, format, picture);
    EXPECT_EQ(contentsOf(path), format.encode(picture)) << name;
  }
  EXPECT_EQ(contentsOf(folder / "out.JPG"), encodeJpeg(picture));
  EXPECT_TRUE(samePixels(readPictureFile(folder / "out.png"), picture));
}

}  // namespace
}  // namespace unveil
