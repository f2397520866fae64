/*
 * Checks that a picture's width, height, component count and progressive flag are reported for
 * JPEG and PNG files, and that content without a usable header gives no value. Each case's bytes
 * are written to one reused file name without an extension, so the kind can only be told from the
 * content.
 */
#include "picture_size.h"

#include <gtest/gtest.h>

#include "cli_test_support.h"
#include "jpeg_encoder.h"
#include "jpeg_fixtures.h"
#include "png_codec.h"

namespace unveil {
namespace {

using namespace unveil::testing;

TEST(PictureSize, ReadFromTheHeaderOfEachKind) {
  TemporaryFolder folder;
  const Picture picture = gradient(37, 21);
  Picture grey = Picture::greyPalette(5, 3, {packColor(0, 0, 0), packColor(9, 9, 9)});
  // A marker segment before the frame header, as cameras write theirs.
  std::vector<std::uint8_t> withComment = encodeJpeg(picture);
  // Goes in after the two-byte start marker. The length 0x0005 counts its own two bytes and the
  // three letters, so a reader skipping by it lands exactly on the next marker.
  withComment.insert(withComment.begin() + 2, {0xFF, 0xFE, 0x00, 0x05, 'a', 'b', 'c'});
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::optional<PictureSize> size;
  } cases[] = {
      {"JPEG", encodeJpeg(picture), PictureSize{37, 21, 3, false}},
      {"JPEG after a comment", withComment, PictureSize{37, 21, 3, false}},
      {"progressive JPEG", compressFixture(rgbFixtureOf(picture), true, 80),
       PictureSize{37, 21, 3, true}},
      {"PNG", encodePng(picture), PictureSize{37, 21, 3, false}},
      {"grey PNG", encodePng(grey), PictureSize{5, 3, 1, false}},
      {"text", {'h', 'e', 'l', 'l', 'o'}, std::nullopt},
      {"JPEG cut before its frame", {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10}, std::nullopt},
  };
  for (const auto& c : cases) {
    writeBytes(folder / "file", c.bytes);
    const std::optional<PictureSize> size = pictureSizeOf(folder / "file");
    // Stops the test on a mismatch, because the lines below dereference both optionals.
    ASSERT_EQ(size.has_value(), c.size.has_value()) << c.name;
    if (!size) continue;
    EXPECT_EQ(size->width, c.size->width) << c.name;
    EXPECT_EQ(size->height, c.size->height) << c.name;
    EXPECT_EQ(size->components, c.size->components) << c.name;
    EXPECT_EQ(size->progressive, c.size->progressive) << c.name;
  }
  // A file that cannot be opened gives an empty result too, not an exception.
  EXPECT_FALSE(pictureSizeOf(folder / "missing"));
}

}  // namespace
}  // namespace unveil
