/*
 * Checks the BMP encoder and decoder against each other and against the format's own bytes: a
 * 54-byte header, then rows of 24-bit pixels padded to four bytes.
 */
#include "bmp_file.h"

#include <gtest/gtest.h>

#include "failure.h"
#include "jpeg_fixtures.h"

namespace unveil {
namespace {

// Widths 1 to 5 need 1, 2, 3, 0 and 1 bytes of row padding.
TEST(BmpFile, RoundTripsEveryRowPadding) {
  for (std::int32_t width = 1; width <= 5; ++width) {
    Picture picture = Picture::directColour(width, 3);
    for (std::int32_t y = 0; y < 3; ++y) {
      for (std::int32_t x = 0; x < width; ++x)
        picture.writePixel(x, y, packColor(x * 50, y * 80, 255 - x));
    }
    const std::vector<std::uint8_t> bmp = encodeBmp(picture);
    // Rounds up to a multiple of 4: width 3 gives (9 + 3) / 4 * 4 = 12, three bytes of padding,
    // and width 4 gives 12 with none.
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    EXPECT_EQ(bmp.size(), 54 + 3 * rowBytes) << "width " << width;
    EXPECT_EQ(decodeBmp(bmp), picture) << "width " << width;
  }
}

TEST(BmpFile, StoresRowsBottomUpInBlueGreenRedOrder) {
  Picture picture = Picture::directColour(1, 2);
  picture.writePixel(0, 0, packColor(1, 2, 3));  // top
  picture.writePixel(0, 1, packColor(4, 5, 6));  // bottom
  const std::vector<std::uint8_t> bmp = encodeBmp(picture);
  EXPECT_EQ(std::vector<std::uint8_t>(bmp.begin() + 54, bmp.end()),
            (std::vector<std::uint8_t>{6, 5, 4, 0, 3, 2, 1, 0}));

  // The same rows stored top-down, as a negative height says.
  std::vector<std::uint8_t> topDown = bmp;
  // The height is a little-endian 32-bit number at offset 22, so FE FF FF FF reads as -2.
  topDown[22] = 0xFE;
  topDown[23] = topDown[24] = topDown[25] = 0xFF;
  std::copy_n(std::vector<std::uint8_t>{3, 2, 1, 0, 6, 5, 4, 0}.begin(), 8, topDown.begin() + 54);
  EXPECT_EQ(decodeBmp(topDown), picture);
}

TEST(BmpFile, RefusesWhatItDoesNotRead) {
  const std::vector<std::uint8_t> valid = encodeBmp(testing::gradientPicture(4, 4));
  std::vector<std::uint8_t> thirtyTwoBits = valid;
  // Bits per pixel lie at offset 28 and the compression at 30. One changed byte in a valid file
  // leaves nothing else to refuse.
  thirtyTwoBits[28] = 32;
  std::vector<std::uint8_t> compressed = valid;
  compressed[30] = 1;
  struct Case {
    const char* name;
    std::vector<std::uint8_t> data;
  };
  // The 60 bytes of 'x' outnumber the header's 54, so that case is not merely too short.
  const Case cases[] = {
      {"empty", {}},
      {"not a BMP", std::vector<std::uint8_t>(60, 'x')},
      {"32 bits per pixel", thirtyTwoBits},
      {"run-length compressed", compressed},
      {"cut short", std::vector<std::uint8_t>(valid.begin(), valid.end() - 1)},
  };
  for (const Case& c : cases) EXPECT_THROW(decodeBmp(c.data), Failure) << c.name;
}

}  // namespace
}  // namespace unveil
