/*
 * Checks the Picture class in memory, in its two kinds: direct colour, which must give back each
 * colour written, and grey palette, which stores the closest entry. The closest-grey search is
 * tested twice, on hand-picked cases and against a brute-force search over the whole palette. The
 * remaining tests cover copies, the limit on the pixel count and the arguments that the factories
 * refuse.
 */
#include "picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "failure.h"

namespace unveil {
namespace {

std::vector<PackedColor> greys(std::initializer_list<std::int32_t> values) {
  std::vector<PackedColor> palette;
  for (std::int32_t value : values) palette.push_back(packColor(value, value, value));
  return palette;
}

// libjpeg's 236-grey colour map, as the decoder gives it for greyscale files.
std::vector<PackedColor> jpegGreyMap() {
  std::vector<PackedColor> palette;
  for (std::int32_t index = 0; index < 236; ++index) {
    // Adding 235 / 2 = 117 before the division rounds to the nearest grey: index 118 gives (30090
    // + 117) / 235 = 128, and the ends give exactly 0 and 255.
    const std::int32_t grey = (index * 255 + 235 / 2) / 235;
    palette.push_back(packColor(grey, grey, grey));
  }
  return palette;
}

TEST(Picture, DefaultIsOneBlackDirectColourPixel) {
  const Picture picture;
  EXPECT_EQ(picture.width(), 1);
  EXPECT_EQ(picture.height(), 1);
  EXPECT_EQ(picture.kind(), PictureKind::DirectColour);
  EXPECT_EQ(picture.readPixel(0, 0), 0u);
}

TEST(Picture, DirectColourStoresEveryColourExactlyAtItsPlace) {
  Picture picture = Picture::directColour(3, 2);
  picture.writePixel(2, 1, packColor(1, 2, 3));
  // Red is the lowest byte: 0xFF00FFFF holds R = FF, G = FF and B = 00, and the top FF must be
  // dropped.
  picture.writePixel(0, 1, 0xFF00FFFFu);  // bits 24-31 are not part of the colour
  EXPECT_EQ(picture.readPixel(2, 1), packColor(1, 2, 3));
  EXPECT_EQ(picture.readPixel(0, 1), packColor(255, 255, 0));
  EXPECT_EQ(picture.readPixel(1, 1), 0u);
  // Row-major R, G, B bytes, as the codec and the engine walk them.
  const std::uint8_t* row = picture.row(1);
  // Pixel 2 of a row starts at byte 2 × 3 = 6. Rows follow each other without padding, so they lie
  // 3 × 3 = 9 bytes apart.
  EXPECT_EQ(row[6], 1);
  EXPECT_EQ(row[7], 2);
  EXPECT_EQ(row[8], 3);
  EXPECT_EQ(picture.row(1) - picture.row(0), 9);

  for (std::int32_t value = 0; value < 256; ++value) {
    const PackedColor color = packColor(value, 255 - value, value / 2);
    picture.writePixel(1, 0, color);
    ASSERT_EQ(picture.readPixel(1, 0), color) << "value " << value;
  }
}

TEST(Picture, GreyPaletteStoresTheClosestGrey) {
  struct Case {
    const char* name;
    std::vector<PackedColor> palette;
    PackedColor written;
    PackedColor read;
  };
  // In numbers: 255 + 0 + 0 has the mean 85, itself an entry. 128 + 128 + 127 = 383 has the mean
  // 127.67, which cut to 127 would pick the wrong entry. For 5 between 0 and 10 both distances are
  // 5, so the order of the entries decides.
  const Case cases[] = {
      {"exact grey", greys({0, 128, 255}), packColor(128, 128, 128), packColor(128, 128, 128)},
      {"mean of the channels decides", greys({0, 85, 255}), packColor(255, 0, 0),
       packColor(85, 85, 85)},
      {"mean 127.67 rounds towards 128", greys({127, 128}), packColor(128, 128, 127),
       packColor(128, 128, 128)},
      {"tie goes to the earlier entry", greys({10, 0}), packColor(5, 5, 5), packColor(10, 10, 10)},
      {"tie goes to the earlier entry, other order", greys({0, 10}), packColor(5, 5, 5), 0u},
      {"duplicate entries", greys({40, 40, 200}), packColor(60, 60, 60), packColor(40, 40, 40)},
      {"below the darkest", greys({50, 100}), 0u, packColor(50, 50, 50)},
      {"above the brightest", greys({50, 100}), 0xFFFFFFFFu, packColor(100, 100, 100)},
  };
  for (const Case& c : cases) {
    Picture picture = Picture::greyPalette(2, 2, c.palette);
    picture.writePixel(1, 1, c.written);
    EXPECT_EQ(picture.readPixel(1, 1), c.read) << c.name;
    // A new palette picture holds index 0, so an unwritten pixel reads as the first entry, which
    // need not be black.
    EXPECT_EQ(picture.readPixel(0, 0), c.palette[0]) << c.name << ": untouched pixel";
  }
}

// Only the channel sum matters: for colours of every sum, spread evenly and
// pushed to the extremes, the stored grey is the one at the least squared
// RGB distance, the earlier entry on a tie.
TEST(Picture, ClosestGreyMinimisesTheSquaredDistance) {
  const Picture picture = Picture::greyPalette(1, 1, jpegGreyMap());
  const std::vector<PackedColor>& palette = picture.palette();
  for (std::int32_t sum = 0; sum <= 765; ++sum) {
    // Fills one channel after the other up to 255: sum 300 gives 255, 45, 0 and sum 600 gives 255,
    // 255, 90. The even spread also keeps the sum: 100 gives 33, 33, 34.
    const std::int32_t first = std::min(sum, 255);
    const std::int32_t second = std::min(sum - first, 255);
    const Channels colours[] = {
        {sum / 3, (sum + 1) / 3, (sum + 2) / 3},
        {first, second, sum - first - second},
        {sum - first - second, second, first},
    };
    for (const Channels& color : colours) {
      std::size_t best = 0;
      std::int64_t bestDistance = -1;
      for (std::size_t index = 0; index < palette.size(); ++index) {
        const std::int32_t g = splitColor(palette[index]).R;
        // Multiplied out, this is R² + G² + B² - 2g(R + G + B) + 3g². The squares are the same for
        // every entry, so the sum alone decides which g is closest.
        const std::int64_t distance = (color.R - g) * (color.R - g) +
                                      (color.G - g) * (color.G - g) + (color.B - g) * (color.B - g);
        // The strict comparison keeps the earlier entry on a tie; -1 marks that nothing has been
        // measured yet.
        if (bestDistance < 0 || distance < bestDistance) {
          bestDistance = distance;
          best = index;
        }
      }
      ASSERT_EQ(picture.closestGreyIndex(packColor(color.R, color.G, color.B)), best)
          << "colour " << color.R << ", " << color.G << ", " << color.B;
    }
  }
}

TEST(Picture, CopiesAreIndependent) {
  Picture original = Picture::directColour(4, 3);
  original.writePixel(1, 1, packColor(10, 20, 30));
  Picture copy = original;
  EXPECT_EQ(copy, original);

  // Both sides are written after the copy, at different pixels, so shared storage would show in
  // either direction.
  copy.writePixel(1, 1, packColor(40, 50, 60));
  original.writePixel(2, 2, packColor(70, 80, 90));
  EXPECT_EQ(original.readPixel(1, 1), packColor(10, 20, 30));
  EXPECT_EQ(copy.readPixel(2, 2), 0u);

  Picture grey = Picture::greyPalette(2, 2, greys({0, 255}));
  // Starts as a 1 × 1 direct-colour picture, so the assignment has to replace size, kind and
  // palette along with the pixels.
  Picture assigned;
  assigned = grey;
  assigned.writePixel(0, 0, 0xFFFFFFu);
  EXPECT_EQ(grey.readPixel(0, 0), 0u);
  EXPECT_EQ(assigned.readPixel(0, 0), 0xFFFFFFu);
  EXPECT_EQ(assigned.palette(), grey.palette());
}

TEST(Picture, RefusesMoreThanTheMemoryAllows) {
  const std::int64_t limit = Picture::maximumPixelCount();
  // The limit is not a fixed number here, so only its range is checked: above 884736 pixels and at
  // most 268435456.
  EXPECT_GT(limit, 1152 * 768);
  EXPECT_LE(limit, std::int64_t{1} << 28);

  EXPECT_NO_THROW(Picture::requireWithinLimit(limit, 1));
  EXPECT_THROW(Picture::requireWithinLimit(limit + 1, 1), PictureTooLargeFailure);
  // The product is 2^80, whose low 64 bits are all 0: a check on a wrapped product would let it
  // pass.
  EXPECT_THROW(Picture::requireWithinLimit(std::int64_t{1} << 40, std::int64_t{1} << 40),
               PictureTooLargeFailure);
  try {
    // 65000 × 65000 is 4225000000 pixels, above the 2^28 that the limit may reach at most, so this
    // must fail whatever the limit is.
    Picture::directColour(65000, 65000);
    FAIL() << "a 65000 × 65000 picture was made";
  } catch (const PictureTooLargeFailure& failure) {
    const std::string message = failure.what();
    EXPECT_NE(message.find("65000 × 65000"), std::string::npos) << message;
    EXPECT_NE(message.find(std::to_string(limit)), std::string::npos) << message;
  }
  EXPECT_THROW(Picture::greyPalette(65000, 65000, greys({0})), PictureTooLargeFailure);
}

TEST(Picture, RejectsWhatNoPictureCanBe) {
  EXPECT_THROW(Picture::directColour(0, 5), std::invalid_argument);
  EXPECT_THROW(Picture::directColour(5, -1), std::invalid_argument);
  EXPECT_THROW(Picture::greyPalette(1, 1, {}), std::invalid_argument);
  EXPECT_THROW(Picture::greyPalette(1, 1, {packColor(1, 2, 3)}), std::invalid_argument);
  // 0 is black and thus a valid grey, so only the count of 257 can be the reason for the refusal.
  EXPECT_THROW(Picture::greyPalette(1, 1, std::vector<PackedColor>(257, 0)), std::invalid_argument);
}

}  // namespace
}  // namespace unveil
