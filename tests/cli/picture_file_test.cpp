/*
 * Checks how a picture file's format is settled in each direction: by the extension of the name
 * when writing, by the bytes themselves when reading. A generated gradient is encoded, stored in a
 * temporary folder and read back through the functions under test. The results are then compared
 * with the gradient, or with what the codec gives when called directly.
 */
#include "picture_file.h"

#include <gtest/gtest.h>

#include "cli_test_support.h"
#include "failure.h"
#include "jpeg_decoder.h"
#include "jpeg_encoder.h"
#include "png_codec.h"

namespace unveil {
namespace {

using namespace unveil::testing;

TEST(OutputFormat, ComesFromTheExtensionInAnyCase) {
  const struct {
    const char* name;
    std::optional<OutputFormat> format;
  } cases[] = {
      {"out.jpg", OutputFormat::Jpeg},
      {"out.JPEG", OutputFormat::Jpeg},
      {"a.b/out.JpG", OutputFormat::Jpeg},
      {"out.png", OutputFormat::Png},
      {"out.PNG", OutputFormat::Png},
      {"out.tif", std::nullopt},
      {"out", std::nullopt},
      {"out.jpg.bak", std::nullopt},
      {"outjpg", std::nullopt},
  };
  // Only the last extension counts, and it needs its dot: "a.b/out.JpG" is JPEG, while
  // "out.jpg.bak" and "outjpg" give no format.
  for (const auto& c : cases) EXPECT_EQ(outputFormatFor(c.name), c.format) << c.name;
}

TEST(PictureFile, InputKindIsRecognisedByContentNotByName) {
  TemporaryFolder folder;
  const Picture picture = gradient(16, 16);
  // A PNG named .jpg and a JPEG named .png.
  writeBytes(folder / "png.jpg", encodePng(picture));
  const std::vector<std::uint8_t> jpeg = encodeJpeg(picture);
  writeBytes(folder / "jpeg.png", jpeg);
  EXPECT_TRUE(samePixels(readPictureFile(folder / "png.jpg"), picture));
  // JPEG loses detail, so the expected pixels come from decoding the same bytes, not from the
  // gradient.
  EXPECT_TRUE(samePixels(readPictureFile(folder / "jpeg.png"), decodeJpeg(jpeg)));

  writeText(folder / "text.png", "not a picture");
  try {
    readPictureFile(folder / "text.png");
    ADD_FAILURE() << "a text file was read";
  } catch (const JpegFailure& failure) {
    EXPECT_EQ(failure.code(), 53);
  }
}

TEST(PictureFile, WritesJpegAsTheWindowSavesAndPngLosslessly) {
  TemporaryFolder folder;
  const Picture picture = gradient(19, 13);
  writePictureFile(folder / "out.JPG", OutputFormat::Jpeg, picture);
  // Equal bytes, not just similar pixels, so any change of encoder settings on one side alone
  // shows here.
  EXPECT_EQ(bytesOf(folder / "out.JPG"), encodeJpeg(picture));
  writePictureFile(folder / "out.png", OutputFormat::Png, picture);
  EXPECT_TRUE(samePixels(readPictureFile(folder / "out.png"), picture));
}

}  // namespace
}  // namespace unveil
