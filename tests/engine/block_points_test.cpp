// The points of blocks against their definition: every block of the grid
// from the top-left corner, cut blocks measured over their own pixels, the
// blocks holding a clipped pixel left out as the rule says, whatever bands
// the rows arrive in.

#include "block_points.h"

#include <gtest/gtest.h>

#include <vector>

#include "band_rows.h"
#include "test_random.h"

namespace unveil {
namespace {

using namespace unveil::testing;

// Checks BlockPoints against a slow recomputation for rules that differ in block sides, in means
// or extremes, and in which clipped blocks are left out. drawSample fills a picture with mostly
// unclipped values, rows() gives the bytes that are passed on in bands from top to bottom, and
// sideByDefinition works from the values themselves. White and black are recomputed in separate
// calls because each side can have its own block size and therefore its own grid. A palette
// picture of two pixels then pins down the rounding by hand.
struct Samples {
  std::int32_t width;
  std::int32_t height;
  BandLayout layout;
  std::vector<std::uint16_t> values;

  std::int32_t value(std::int32_t x, std::int32_t y, int channel) const {
    const std::size_t stride = layout.samplesPerPixel();
    const int sample = layout.colourChannels == 1 ? 0 : channel;
    return values[(static_cast<std::size_t>(y) * width + x) * stride + sample];
  }
  std::vector<std::uint8_t> rows() const { return rowsOfSamples(values, layout); }
};

// One side's point over the blocks of that side, by the rule.
std::array<std::int32_t, 3> sideByDefinition(const Samples& samples, const BlockRule& rule,
                                             bool white) {
  const std::int32_t size = white ? rule.whiteSide : rule.blackSide;
  const std::int32_t maximum = samples.layout.maximum();
  const std::int32_t start = white ? 0 : maximum;
  // Two results run side by side: kept takes only the blocks that the rule admits, all takes every
  // block. Which one counts is known only once the whole grid has been seen.
  std::array<std::int32_t, 3> kept{start, start, start};
  std::array<std::int32_t, 3> all = kept;
  bool anyKept = false;
  for (std::int32_t top = 0; top < samples.height; top += size) {
    for (std::int32_t left = 0; left < samples.width; left += size) {
      std::array<std::int64_t, 3> sum{};
      std::array<std::int32_t, 3> low{maximum, maximum, maximum};
      std::array<std::int32_t, 3> high{};
      std::int64_t count = 0;
      bool clippedSample = false;
      bool clippedPixel = false;
      for (std::int32_t y = top; y < std::min(top + size, samples.height); ++y) {
        // The pixel count advances in the loop header, so a block cut by the right or bottom edge
        // is divided by its real size.
        for (std::int32_t x = left; x < std::min(left + size, samples.width); ++x, ++count) {
          int atZero = 0;
          int atMaximum = 0;
          for (int channel = 0; channel < 3; ++channel) {
            const std::int32_t value = samples.value(x, y, channel);
            sum[channel] += value;
            low[channel] = std::min(low[channel], value);
            high[channel] = std::max(high[channel], value);
            atZero += value == 0;
            atMaximum += value == maximum;
          }
          // One channel at either end makes a clipped sample, but a clipped pixel needs all three
          // at the same end. At 8 bits, (0, 255, 0) sets only the first flag. A grey pixel repeats
          // its value in three channels, so a grey 0 sets both.
          clippedSample = clippedSample || atZero + atMaximum > 0;
          clippedPixel = clippedPixel || atZero == 3 || atMaximum == 3;
        }
      }
      const bool leftOut = rule.leftOut == ClippedBlocks::AnyChannel     ? clippedSample
                           : rule.leftOut == ClippedBlocks::EveryChannel ? clippedPixel
                                                                         : false;
      anyKept = anyKept || !leftOut;
      for (int channel = 0; channel < 3; ++channel) {
        // Without means, a block contributes its highest value to the white side and its lowest to
        // the black side, separately per channel, so the three values may come from different
        // pixels.
        const std::int32_t value =
            rule.means ? static_cast<std::int32_t>((2 * sum[channel] + count) / (2 * count))
            : white    ? high[channel]
                       : low[channel];
        const auto further = [white](std::int32_t a, std::int32_t b) {
          return white ? std::max(a, b) : std::min(a, b);
        };
        all[channel] = further(all[channel], value);
        if (!leftOut) kept[channel] = further(kept[channel], value);
      }
    }
  }
  // When every block was left out, the points fall back to those of all blocks. Otherwise the
  // start values would be returned: 0 for white and the maximum for black. A one-pixel picture
  // reaches this whenever its pixel is clipped under the rule.
  return anyKept ? kept : all;
}

// Mostly values inside the range; now and then a pixel clipped in every
// channel, and a sample clipped alone, so that some blocks are left out and
// some kept.
std::uint16_t drawSample(TestRandom& random, std::int32_t maximum, bool& clippedPixel,
                         int channel) {
  // The decision is made at channel 0 and kept through the reference for the pixel's remaining
  // samples, so a pixel's samples must be drawn in order, starting at 0.
  if (channel == 0) clippedPixel = random.below(40) == 0;
  // The end is drawn anew for each sample, so such a pixel can mix 0 and the maximum. It then
  // counts as clipped under AnyChannel but not under EveryChannel.
  if (clippedPixel) return static_cast<std::uint16_t>(random.below(2) == 0 ? 0 : maximum);
  switch (random.below(150)) {
    case 0:
      return 0;
    case 1:
      return static_cast<std::uint16_t>(maximum);
    default:
      // Both ends are excluded here: at 8 bits the draw below 254 gives 1 to 254.
      return static_cast<std::uint16_t>(1 + random.below(static_cast<std::uint32_t>(maximum - 1)));
  }
}

TEST(BlockPoints, AreTheRulesPointsOfEveryBlockWhateverTheBands) {
  struct Case {
    const char* name;
    BlockRule rule;
    std::int32_t width, height;
    BandLayout layout;
    std::int32_t bandRows;
  };
  // Several sizes cut both grids: 45 × 37 leaves a last column block 1 pixel wide for side 4 and
  // 13 wide for side 16. Band heights such as 7 also make block rows straddle bands.
  const Case cases[] = {
      {"8x8 means, 8-bit RGB, whole blocks, one band", {8, 8}, 32, 24, {3, false, 8, {}}, 64},
      {"8x8 means, 8-bit RGB, cut blocks, bands across block rows",
       {8, 8},
       21,
       19,
       {3, false, 8, {}},
       5},
      {"4x4 and 16x16 means without clipped samples, 8-bit RGB",
       {4, 16, true, ClippedBlocks::AnyChannel},
       45,
       37,
       {3, false, 8, {}},
       7},
      {"4x4 and 16x16 means without clipped samples, 8-bit grey",
       {4, 16, true, ClippedBlocks::AnyChannel},
       35,
       18,
       {1, false, 8, {}},
       3},
      {"extremes of blocks without clipped pixels, 16-bit RGB with alpha, a row at a time",
       {4, 4, false, ClippedBlocks::EveryChannel},
       29,
       23,
       {3, true, 16, {}},
       1},
      {"extremes of 2x2 and 8x8 blocks without clipped samples, 16-bit RGB",
       {2, 8, false, ClippedBlocks::AnyChannel},
       19,
       21,
       {3, false, 16, {}},
       4},
      {"one pixel", {4, 16, true, ClippedBlocks::AnyChannel}, 1, 1, {3, false, 8, {}}, 64},
  };
  TestRandom random(2026);
  for (const Case& c : cases) {
    Samples samples{c.width, c.height, c.layout, {}};
    const std::int32_t maximum = c.layout.maximum();
    const std::size_t pixels = static_cast<std::size_t>(c.width) * c.height;
    bool clippedPixel = false;
    for (std::size_t pixel = 0; pixel < pixels; ++pixel) {
      // Alpha passes through drawSample as well, but value() never reads it, so a clipped alpha
      // must not leave a block out.
      for (std::size_t sample = 0; sample < c.layout.samplesPerPixel(); ++sample) {
        samples.values.push_back(
            drawSample(random, maximum, clippedPixel, static_cast<int>(sample)));
      }
    }
    const std::vector<std::uint8_t> rows = samples.rows();
    const std::size_t rowBytes = c.layout.rowBytes(c.width);
    BlockPoints measure(c.rule, maximum);
    for (std::int32_t y = 0; y < c.height; y += c.bandRows) {
      measure.include(BandView{c.layout, rows.data() + rowBytes * static_cast<std::size_t>(y),
                               c.width, std::min(c.bandRows, c.height - y)});
    }
    EXPECT_EQ(measure.points().white, sideByDefinition(samples, c.rule, true)) << c.name;
    EXPECT_EQ(measure.points().black, sideByDefinition(samples, c.rule, false)) << c.name;
  }
}

// A palette picture's indices count as their greys; a mean halfway between
// two values rounds up.
TEST(BlockPoints, CountAPalettesGreysAndRoundHalvesUp) {
  BandLayout layout{1, false, 8, {packColor(10, 10, 10), packColor(11, 11, 11)}};
  // One 2 × 1 block of greys 10 and 11: mean 10.5.
  const std::vector<std::uint8_t> indices{0, 1};
  BlockPoints measure(BlockRule{8, 8}, 255);
  measure.include(BandView{layout, indices.data(), 2, 1});
  EXPECT_EQ(measure.points().white, (std::array<std::int32_t, 3>{11, 11, 11}));
  // Black shows that the mean is used: the lowest pixel of this block is 10, while the mean (42 +
  // 2) / 4 gives 11.
  EXPECT_EQ(measure.points().black, (std::array<std::int32_t, 3>{11, 11, 11}));
}

}  // namespace
}  // namespace unveil
