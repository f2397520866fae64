// The extremes of block means against their definition: every block of the
// grid from the top-left corner, cut blocks averaged over their own pixels,
// whatever bands the rows arrive in.

#include "block_mean_extremes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "test_random.h"

namespace unveil {
namespace {

using namespace unveil::testing;

// Draws pseudo-random samples for several picture shapes, feeds them to BlockMeanExtremes as bytes
// in bands, and compares its points with a plain recomputation. The interleaved values are the
// single source for both sides: rows() turns them into the bytes that the bands point into, while
// byDefinition reads them through value() and never sees a band. The bands are cut from the top
// row downwards without gaps or overlap, and the points are read only after the last one. A second
// test uses a tiny palette picture whose result can be worked out by hand.
struct Samples {
  std::int32_t width;
  std::int32_t height;
  BandLayout layout;
  std::vector<std::uint16_t> values;

  std::int32_t value(std::int32_t x, std::int32_t y, int channel) const {
    const std::size_t stride = layout.samplesPerPixel();
    // A grey picture has one sample per pixel, so it answers for all three channels. Alpha is
    // never returned here: it only widens the stride.
    const int sample = layout.colourChannels == 1 ? 0 : channel;
    return values[(static_cast<std::size_t>(y) * width + x) * stride + sample];
  }
  std::vector<std::uint8_t> rows() const {
    std::vector<std::uint8_t> bytes(values.size() * static_cast<std::size_t>(layout.bits / 8));
    if (layout.bits == 16) {
      // The copy keeps the machine's own byte order for 16-bit samples.
      std::memcpy(bytes.data(), values.data(), bytes.size());
    } else {
      for (std::size_t index = 0; index < values.size(); ++index)
        bytes[index] = static_cast<std::uint8_t>(values[index]);
    }
    return bytes;
  }
};

// Each block's mean in exact rational arithmetic, rounded half up.
FoundPoints byDefinition(const Samples& samples, std::int32_t size) {
  FoundPoints points;
  // Black starts at the top of the range so that the first block's mean can only lower it or leave
  // it equal.
  points.black.fill(samples.layout.maximum());
  for (std::int32_t top = 0; top < samples.height; top += size) {
    for (std::int32_t left = 0; left < samples.width; left += size) {
      for (int channel = 0; channel < 3; ++channel) {
        std::int64_t sum = 0;
        std::int64_t count = 0;
        // The limits stop at the picture's edge, so count holds just the pixels present: at width
        // 21 the block starting at 16 has 5 columns.
        for (std::int32_t y = top; y < std::min(top + size, samples.height); ++y) {
          for (std::int32_t x = left; x < std::min(left + size, samples.width); ++x) {
            sum += samples.value(x, y, channel);
            ++count;
          }
        }
        // Adding half the divisor before dividing rounds halves up in integers: sum 21 over 2
        // pixels gives (42 + 2) / 4 = 11.
        const auto mean = static_cast<std::int32_t>((2 * sum + count) / (2 * count));
        points.white[channel] = std::max(points.white[channel], mean);
        points.black[channel] = std::min(points.black[channel], mean);
      }
    }
  }
  return points;
}

TEST(BlockMeanExtremes, AreTheExtremesOfEveryBlocksMeanWhateverTheBands) {
  struct Case {
    const char* name;
    std::int32_t width, height;
    BandLayout layout;
    std::int32_t bandRows;
  };
  const Case cases[] = {
      {"8-bit RGB, whole blocks, one band", 32, 24, {3, false, 8, {}}, 64},
      {"8-bit RGB, cut blocks, bands across block rows", 21, 19, {3, false, 8, {}}, 5},
      {"16-bit RGB with alpha, a row at a time", 13, 11, {3, true, 16, {}}, 1},
      {"8-bit grey, in all three channels", 17, 9, {1, false, 8, {}}, 3},
      {"one pixel", 1, 1, {3, false, 8, {}}, 64},
  };
  // One generator serves the cases in turn, so a case inserted early changes the samples of those
  // after it.
  TestRandom random(2026);
  for (const Case& c : cases) {
    Samples samples{c.width, c.height, c.layout, {}};
    const std::size_t count =
        static_cast<std::size_t>(c.width) * c.height * c.layout.samplesPerPixel();
    for (std::size_t index = 0; index < count; ++index)
      samples.values.push_back(static_cast<std::uint16_t>(
          random.below(static_cast<std::uint32_t>(c.layout.maximum()) + 1)));
    const std::vector<std::uint8_t> rows = samples.rows();
    const std::size_t rowBytes = c.layout.rowBytes(c.width);
    BlockMeanExtremes measure(8, c.layout.maximum());
    for (std::int32_t y = 0; y < c.height; y += c.bandRows) {
      // The last band may be shorter: 19 rows in bands of 5 end with 4 rows from row 15.
      measure.include(BandView{c.layout, rows.data() + rowBytes * static_cast<std::size_t>(y),
                               c.width, std::min(c.bandRows, c.height - y)});
    }
    const FoundPoints expected = byDefinition(samples, 8);
    EXPECT_EQ(measure.points().white, expected.white) << c.name;
    EXPECT_EQ(measure.points().black, expected.black) << c.name;
  }
}

// A palette picture's indices count as their greys; a mean halfway between
// two values rounds up.
TEST(BlockMeanExtremes, CountAPalettesGreysAndRoundHalvesUp) {
  BandLayout layout{1, false, 8, {packColor(10, 10, 10), packColor(11, 11, 11)}};
  // One 2 × 1 block of greys 10 and 11: mean 10.5.
  const std::vector<std::uint8_t> indices{0, 1};
  BlockMeanExtremes measure(8, 255);
  measure.include(BandView{layout, indices.data(), 2, 1});
  EXPECT_EQ(measure.points().white, (std::array<std::int32_t, 3>{11, 11, 11}));
  EXPECT_EQ(measure.points().black, (std::array<std::int32_t, 3>{11, 11, 11}));
}

}  // namespace
}  // namespace unveil
