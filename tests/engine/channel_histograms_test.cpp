/*
 * Tests findPoints with a ClipShare, which sets how many pixels per million are passed over at
 * each end of each channel before the white and black points are read. The first test lays a known
 * number of white and black pixels over a patterned picture and checks shares on either side of a
 * whole pixel count. The second sorts the channels of pseudo-random pictures and looks the
 * expected values up by rank.
 */
#include "channel_histograms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "point_finder.h"

namespace unveil {
namespace {

using Points = std::array<std::int32_t, 3>;

// A picture whose channels stay within 60..140, 70..150 and 80..160, with
// `stray` pixels of white and as many of black laid over its first pixels.
Picture withStrayPixels(std::int32_t width, std::int32_t height, std::int32_t stray) {
  Picture picture = Picture::directColour(width, height);
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      // The base runs from 0 to 80, and the remainders keep green and blue within 81 values of
      // their own lower limits.
      const std::int32_t base = (x * 7 + y * 13) % 81;
      picture.writePixel(x, y, packColor(60 + base, 70 + (base * 3) % 81, 80 + (base * 5) % 81));
    }
  }
  // White pixels come first and black ones follow in reading order. They replace pixels, so the
  // total stays the same, and 2 * stray must not exceed width * height.
  for (std::int32_t index = 0; index < 2 * stray; ++index) {
    const std::int32_t value = index < stray ? 255 : 0;
    picture.writePixel(index % width, index / width, packColor(value, value, value));
  }
  return picture;
}

Picture greyOf(const Picture& colour) {
  std::vector<PackedColor> palette;
  // With all 256 greys in the palette, each red value of the source has an exact entry.
  for (std::int32_t grey = 0; grey < 256; ++grey) palette.push_back(packColor(grey, grey, grey));
  Picture grey = Picture::greyPalette(colour.width(), colour.height(), palette);
  for (std::int32_t y = 0; y < colour.height(); ++y) {
    for (std::int32_t x = 0; x < colour.width(); ++x) {
      const Channels c = splitColor(colour.readPixel(x, y));
      grey.writePixel(x, y, packColor(c.R, c.R, c.R));
    }
  }
  return grey;
}

TEST(ClippedPoints, LeaveOutTheShareOfEachEndRoundedDown) {
  // 20 × 10 = 200 pixels: 1 % is 2 pixels at each end.
  const Picture twoStray = withStrayPixels(20, 10, 2);
  const Picture rest = withStrayPixels(20, 10, 0);
  // These extremes can serve as expected values only because they survive under the stray pixels.
  // The four overwritten pixels have bases 0, 7, 14 and 21, and base 0, the red minimum, occurs
  // again at x 6, y 3 (42 + 39 = 81). Another size or stray count needs this checked again.
  const FoundPoints restExtremes = findPoints(rest, ClipShare{});
  const std::int32_t restWhiteRed = restExtremes.white[0];
  const std::int32_t restBlackRed = restExtremes.black[0];
  const struct {
    const char* name;
    // The reference member extends the life of the temporary that greyOf returns to that of the
    // array.
    const Picture& picture;
    // With 200 pixels, 10'000 gives exactly 2, while 9'999 gives 1.9998, cut to 1, so one white
    // and one black pixel still decide the points.
    std::int64_t perMillion;
    Points white;
    Points black;
  } cases[] = {
      {"nothing left out: the extremes", twoStray, 0, {255, 255, 255}, {0, 0, 0}},
      {"1 % leaves out both stray pixels", twoStray, 10'000, restExtremes.white,
       restExtremes.black},
      {"0.9999 % rounds down to one pixel", twoStray, 9'999, {255, 255, 255}, {0, 0, 0}},
      {"grey palette pixels count with their colours",
       greyOf(twoStray),
       10'000,
       {restWhiteRed, restWhiteRed, restWhiteRed},
       {restBlackRed, restBlackRed, restBlackRed}},
  };
  for (const auto& c : cases) {
    const FoundPoints points = findPoints(c.picture, ClipShare{c.perMillion});
    EXPECT_EQ(points.white, c.white) << c.name;
    EXPECT_EQ(points.black, c.black) << c.name;
  }
}

// Against sorting each channel's values, on random pictures, also one
// large enough to be measured in bands on several threads.
TEST(ClippedPoints, AreTheValuesAtTheRanksOfTheSortedChannels) {
  std::uint32_t seed = 11;
  const auto next = [&seed]() {
    // Unsigned arithmetic wraps at 32 bits, so the sequence repeats identically on each run.
    seed = seed * 1664525u + 1013904223u;
    return static_cast<std::int32_t>((seed >> 8) % 256);
  };
  const struct {
    std::int32_t width;
    std::int32_t height;
  } sizes[] = {{1, 1}, {7, 3}, {33, 17}, {1200, 900}};
  for (const auto& size : sizes) {
    Picture picture = Picture::directColour(size.width, size.height);
    std::array<std::vector<std::int32_t>, 3> channels;
    for (std::int32_t y = 0; y < size.height; ++y) {
      for (std::int32_t x = 0; x < size.width; ++x) {
        // Braces fix the order of the draws from left to right. The channels differ in shape: full
        // range, 40 values with many ties, and extra zeros.
        const std::int32_t values[3] = {next(), 100 + next() % 40, next() < 4 ? 0 : next()};
        picture.writePixel(x, y, packColor(values[0], values[1], values[2]));
        for (int channel = 0; channel < 3; ++channel) channels[channel].push_back(values[channel]);
      }
    }
    for (auto& values : channels) std::sort(values.begin(), values.end());
    const auto count = static_cast<std::int64_t>(channels[0].size());
    for (const std::int64_t perMillion : {0, 1, 3'333, 50'000, 123'456, 499'999}) {
      // For 561 pixels and 3'333 per million this is 1.87, cut to 1. Shares below one half keep
      // the black rank from passing the white one, and a single pixel is never left out.
      const std::int64_t left = count * perMillion / 1'000'000;
      const FoundPoints points = findPoints(picture, ClipShare{perMillion});
      for (int channel = 0; channel < 3; ++channel) {
        EXPECT_EQ(points.black[channel], channels[channel][static_cast<std::size_t>(left)])
            << size.width << "x" << size.height << ", " << perMillion << " ppm, channel "
            << channel;
        EXPECT_EQ(points.white[channel],
                  channels[channel][static_cast<std::size_t>(count - 1 - left)])
            << size.width << "x" << size.height << ", " << perMillion << " ppm, channel "
            << channel;
      }
    }
  }
}

}  // namespace
}  // namespace unveil
