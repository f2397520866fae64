// A history picture held as the loaded picture through tables: it comes
// back exactly where the picture is a channel-by-channel mapping of the
// loaded one, and is refused where it is not.

#include "held_picture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace unveil {
namespace {

Picture pattern(std::int32_t width, std::int32_t height) {
  Picture picture = Picture::directColour(width, height);
  for (std::int32_t y = 0; y < height; ++y)
    for (std::int32_t x = 0; x < width; ++x)
      picture.writePixel(x, y, packColor((7 * x + 3 * y) % 256, (11 * y) % 256, (x * y) % 256));
  return picture;
}

Picture mapped(const Picture& picture, int (*map)(int channel, int value)) {
  Picture result = picture;
  for (std::int32_t y = 0; y < picture.height(); ++y)
    for (std::int32_t x = 0; x < picture.width(); ++x) {
      const Channels channels = splitColor(picture.readPixel(x, y));
      result.writePixel(x, y,
                        packColor(map(0, channels.R), map(1, channels.G), map(2, channels.B)));
    }
  return result;
}

TEST(HeldPicture, AMappedPictureComesBackFromTablesOverTheLoadedOne) {
  const auto loaded = std::make_shared<const Picture>(pattern(37, 23));
  const struct {
    const char* name;
    int (*map)(int, int);
  } cases[] = {
      {"the same picture", [](int, int value) { return value; }},
      {"a channel inverted",
       [](int channel, int value) { return channel == 1 ? 255 - value : value; }},
      {"clipped at both ends",
       [](int channel, int value) { return std::clamp(2 * value - 40 - channel, 0, 255); }},
  };
  for (const auto& each : cases) {
    const auto picture = std::make_shared<const Picture>(mapped(*loaded, each.map));
    const auto tables = HeldPicture::tablesBetween(*loaded, *picture);
    ASSERT_TRUE(tables.has_value()) << each.name;
    HeldPicture held(picture);
    EXPECT_EQ(held.bytes(), 37u * 23u * 3u) << each.name;
    held.holdAsTables(loaded, std::make_shared<const HeldPicture::Tables>(*tables));
    EXPECT_EQ(held.whole(), nullptr) << each.name;
    EXPECT_LT(held.bytes(), 1024u) << each.name;
    EXPECT_EQ(*held.picture(), *picture) << each.name;
  }
}

TEST(HeldPicture, APictureThatIsNoMappingOfTheLoadedOneHasNoTables) {
  const Picture loaded = pattern(16, 9);
  // A press that stopped at a failing pixel: the pixels before it mapped,
  // the same values after it not.
  Picture halfPressed = loaded;
  for (std::int32_t y = 0; y < 5; ++y)
    for (std::int32_t x = 0; x < 16; ++x)
      halfPressed.writePixel(x, y, loaded.readPixel(x, y) ^ 0x010101);
  EXPECT_FALSE(HeldPicture::tablesBetween(loaded, halfPressed).has_value());
  EXPECT_FALSE(HeldPicture::tablesBetween(loaded, pattern(16, 10)).has_value());
  const Picture grey = Picture::greyPalette(16, 9, {0x000000, 0x808080});
  EXPECT_FALSE(HeldPicture::tablesBetween(loaded, grey).has_value());

  // A grey palette picture's indexes map like one channel.
  Picture greyMapped = grey;
  for (std::int32_t x = 0; x < 16; x += 2) greyMapped.row(3)[x] = 1;
  EXPECT_FALSE(HeldPicture::tablesBetween(grey, greyMapped).has_value());
  Picture allOne = grey;
  for (std::int32_t y = 0; y < 9; ++y)
    for (std::int32_t x = 0; x < 16; ++x) allOne.row(y)[x] = 1;
  const auto tables = HeldPicture::tablesBetween(grey, allOne);
  ASSERT_TRUE(tables.has_value());
  HeldPicture held;
  held.holdAsTables(std::make_shared<const Picture>(grey),
                    std::make_shared<const HeldPicture::Tables>(*tables));
  EXPECT_EQ(*held.picture(), allOne);
}

// Large enough to be read in bands side by side: each half of the picture
// is a mapping of its own, and only the two together are none.
TEST(HeldPicture, HalvesMappedDifferentlyAreNoMapping) {
  const Picture loaded = pattern(1200, 1000);
  Picture halves = loaded;
  Picture whole = loaded;
  for (std::int32_t y = 0; y < 1000; ++y)
    for (std::int32_t x = 0; x < 1200; ++x) {
      const Channels c = splitColor(loaded.readPixel(x, y));
      whole.writePixel(x, y, packColor(255 - c.R, c.G / 2, c.B));
      halves.writePixel(x, y,
                        y < 500 ? packColor(255 - c.R, c.G / 2, c.B) : packColor(c.R, c.G, c.B));
    }
  EXPECT_FALSE(HeldPicture::tablesBetween(loaded, halves).has_value());
  const auto tables = HeldPicture::tablesBetween(loaded, whole);
  ASSERT_TRUE(tables.has_value());
  HeldPicture held;
  held.holdAsTables(std::make_shared<const Picture>(loaded),
                    std::make_shared<const HeldPicture::Tables>(*tables));
  EXPECT_EQ(*held.picture(), whole);
}

}  // namespace
}  // namespace unveil
