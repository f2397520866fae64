/*
 * Checks the built-in sample picture in two forms: decoded, through samplePicture(), and as the
 * bytes of its BMP file. The decoded picture is tested for size, kind and channel extremes and is
 * sent through the JPEG codec; the file's header fields are read at fixed offsets.
 */
#include "sample_picture.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "file_io.h"
#include "picture_codecs.h"
#include "test_files.h"

namespace unveil {
namespace {

std::uint32_t littleEndian(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  // The lowest byte comes first: 0x80 0x04 0x00 0x00 gives 128 + 4 * 256 = 1152. The top byte is
  // cast before shifting so that it can't run into the sign bit of an int.
  return bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 |
         static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
}

TEST(SamplePicture, Is1152By768DirectColour) {
  const Picture picture = samplePicture();
  EXPECT_EQ(picture.width(), 1152);
  EXPECT_EQ(picture.height(), 768);
  EXPECT_EQ(picture.kind(), PictureKind::DirectColour);
}

// The point finder reports exactly these on the sample picture.
TEST(SamplePicture, SpansTheVeiledChannelRanges) {
  const Picture picture = samplePicture();
  // Each starts at the opposite end of the range, so the first pixel replaces both.
  Channels lowest{255, 255, 255};
  Channels highest{0, 0, 0};
  for (std::int32_t x = 0; x < picture.width(); ++x) {
    for (std::int32_t y = 0; y < picture.height(); ++y) {
      const Channels c = splitColor(picture.readPixel(x, y));
      lowest = {std::min(lowest.R, c.R), std::min(lowest.G, c.G), std::min(lowest.B, c.B)};
      highest = {std::max(highest.R, c.R), std::max(highest.G, c.G), std::max(highest.B, c.B)};
    }
  }
  EXPECT_EQ(lowest.R, 5);
  EXPECT_EQ(highest.R, 181);
  EXPECT_EQ(lowest.G, 72);
  EXPECT_EQ(highest.G, 128);
  EXPECT_EQ(lowest.B, 179);
  EXPECT_EQ(highest.B, 193);
}

TEST(SamplePicture, IsStoredAsAnUncompressed24BitBmp) {
  const std::vector<std::uint8_t> bmp = testing::contentsOf(UNVEIL_SAMPLE_PICTURE_BMP);
  // 1152 * 768 * 3 = 2654208; a row of 3456 bytes is a multiple of four and needs no padding.
  // ASSERT stops here if the file is short, before the fixed offsets are read.
  ASSERT_EQ(bmp.size(), 54u + 2654208u);
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[1], 'M');
  EXPECT_EQ(littleEndian(bmp, 2), bmp.size());
  EXPECT_EQ(littleEndian(bmp, 10), 54u);    // pixels right after the headers
  EXPECT_EQ(littleEndian(bmp, 18), 1152u);  // width
  EXPECT_EQ(littleEndian(bmp, 22), 768u);   // positive height: bottom-up rows
  EXPECT_EQ(bmp[28], 24);                   // bits per pixel
  EXPECT_EQ(littleEndian(bmp, 30), 0u);     // uncompressed
  EXPECT_EQ(littleEndian(bmp, 34), 2654208u);
  EXPECT_EQ(littleEndian(bmp, 38), 0u);  // no resolution given
  EXPECT_EQ(littleEndian(bmp, 42), 0u);
}

TEST(SamplePicture, SavesAndReloadsAtItsSize) {
  // JPEG is lossy, so only the size is compared, not the pixels.
  const Picture reloaded = decodeJpeg(encodeJpeg(samplePicture()));
  EXPECT_EQ(reloaded.width(), 1152);
  EXPECT_EQ(reloaded.height(), 768);
}

}  // namespace
}  // namespace unveil
