// Every reader of a band's samples against a plain pixel-by-pixel
// reference, on every layout: 8 and 16 bits, grey and R, G, B, with and
// without alpha, and 8-bit grey palettes (every grey at its own index, and
// greys that are not their indices). The rows are wide enough that each
// row ends past whole blocks of vector registers, alpha is always 0 or the
// maximum (so that alpha counted as a colour would show), and the measures
// take the rows in bands.

#include "sample_walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "area_measure.h"
#include "band_mapping.h"
#include "band_rows.h"
#include "block_points.h"
#include "channel_histograms.h"
#include "channel_tables.h"
#include "point_finder.h"
#include "test_random.h"

namespace unveil {
namespace {

using namespace unveil::testing;

// Eleven rows in bands of four give bands of 4, 4 and 3 rows, so a short last band is always met.
// The 53 pixels of a row are no multiple of a power of two above 1.
constexpr std::int32_t kWidth = 53;
constexpr std::int32_t kHeight = 11;
constexpr std::int32_t kBandRows = 4;

// Squaring crowds the dark greys together: indices 0, 1 and 2 all give grey 0, index 3 gives 1,
// index 20 gives 67 and index 39 gives 255. The repeated greys make ties when the closest entry is
// sought, and an index taken for a grey gives a wrong value.
std::vector<PackedColor> squaredGreys() {
  std::vector<PackedColor> palette;
  for (std::int32_t index = 0; index < 40; ++index) {
    const std::int32_t grey = index * index * 255 / (39 * 39);
    palette.push_back(packColor(grey, grey, grey));
  }
  return palette;
}

struct Layout {
  const char* name;
  BandLayout layout;
};

// Built once on the first call and shared by the tests. The values of a layout are its colour
// channels, whether it has alpha, its bits per sample and its palette.
const std::vector<Layout>& everyLayout() {
  static const std::vector<Layout> layouts = {
      {"8-bit RGB", {3, false, 8, {}}},
      {"8-bit RGB and alpha", {3, true, 8, {}}},
      {"8-bit grey", {1, false, 8, {}}},
      {"8-bit grey and alpha", {1, true, 8, {}}},
      {"16-bit RGB", {3, false, 16, {}}},
      {"16-bit RGB and alpha", {3, true, 16, {}}},
      {"16-bit grey", {1, false, 16, {}}},
      {"16-bit grey and alpha", {1, true, 16, {}}},
      {"palette of every grey", {1, false, 8, everyGreyPalette()}},
      {"palette of 40 uneven greys", {1, false, 8, squaredGreys()}},
  };
  return layouts;
}

// A band's samples, and its pixels' colours read the plain way.
struct Band {
  BandLayout layout;
  // The reference reads these unpacked samples, while the code under test reads the packed rows
  // below. Both must hold the same picture, so neither may be changed alone.
  std::vector<std::uint16_t> samples;
  std::vector<std::uint8_t> rows;

  BandView view() const { return {layout, rows.data(), kWidth, kHeight}; }
  // The view points into this band's rows and copies none of them, so the band must outlive it.
  // The caller keeps y + height within the picture.
  BandView rowsFrom(std::int32_t y, std::int32_t height) const {
    return {layout, rows.data() + layout.rowBytes(kWidth) * static_cast<std::size_t>(y), kWidth,
            height};
  }
  std::int32_t maximum() const { return layout.maximum(); }
  // Samples are interleaved with no gap between rows: with four samples per pixel, (2, 1) starts
  // at (53 + 2) × 4 = 220.
  const std::uint16_t* pixel(std::int32_t x, std::int32_t y) const {
    return samples.data() + (static_cast<std::size_t>(y) * kWidth + x) * layout.samplesPerPixel();
  }
  // Grey is repeated in all three channels, so the tests can treat every layout as R, G, B. With a
  // palette the sample is an index and must be looked up first; reading R is enough because the
  // entries are greys.
  Channels colour(std::int32_t x, std::int32_t y) const {
    const std::uint16_t* at = pixel(x, y);
    if (layout.colourChannels == 3) return {at[0], at[1], at[2]};
    const std::int32_t grey = layout.palette.empty()
                                  ? at[0]
                                  : static_cast<std::int32_t>(splitColor(layout.palette[at[0]]).R);
    return {grey, grey, grey};
  }
  std::int32_t value(std::int32_t x, std::int32_t y, int channel) const {
    const Channels c = colour(x, y);
    return channel == 0 ? c.R : channel == 1 ? c.G : c.B;
  }
};

// Values in the middle third with rare extremes anywhere in a row.
Band randomBand(const BandLayout& layout, std::uint32_t seed) {
  TestRandom random(seed);
  // With a palette the samples are indices, so the top is the last index, 39 for the 40 greys, and
  // not the layout's maximum. A larger sample would read past the palette.
  const std::int32_t top = layout.palette.empty()
                               ? layout.maximum()
                               : static_cast<std::int32_t>(layout.palette.size()) - 1;
  Band band{layout, {}, {}};
  for (std::int32_t pixel = 0; pixel < kWidth * kHeight; ++pixel) {
    for (int channel = 0; channel < layout.colourChannels; ++channel) {
      // About one draw in 40 may take any value up to the top. The rest stay in the middle, 85 to
      // 169 for a top of 255, so a reader that skips a few pixels is likely to miss an extreme.
      const bool rare = random.below(40) == 0;
      const std::int32_t value = rare ? random.below(static_cast<std::uint32_t>(top) + 1)
                                      : top / 3 + random.below(static_cast<std::uint32_t>(top / 3));
      band.samples.push_back(static_cast<std::uint16_t>(value));
    }
    // Alpha follows the colour samples of its pixel. No palette layout here has alpha, so the top
    // is the sample maximum whenever this runs.
    if (layout.alpha) band.samples.push_back(static_cast<std::uint16_t>(random.below(2) * top));
  }
  band.rows = rowsOfSamples(band.samples, layout);
  return band;
}

TEST(SampleWalk, TheFinderAndTheHistogramsCountEveryColourSample) {
  for (const Layout& entry : everyLayout()) {
    const Band band = randomBand(entry.layout, 3);
    std::array<std::int32_t, 3> white{0, 0, 0};
    std::array<std::int32_t, 3> black{band.maximum(), band.maximum(), band.maximum()};
    std::array<std::vector<std::int64_t>, 3> counts;
    // One counter for each value from 0 to the maximum, 65536 of them at 16 bits.
    for (auto& channel : counts) channel.assign(static_cast<std::size_t>(band.maximum()) + 1, 0);
    for (std::int32_t y = 0; y < kHeight; ++y) {
      for (std::int32_t x = 0; x < kWidth; ++x) {
        for (int channel = 0; channel < 3; ++channel) {
          const std::int32_t value = band.value(x, y, channel);
          white[channel] = std::max(white[channel], value);
          black[channel] = std::min(black[channel], value);
          ++counts[channel][static_cast<std::size_t>(value)];
        }
      }
    }
    // With a default ClipShare the points are expected to be the plain extremes, with nothing left
    // out.
    PointMeasure extremes(ClipShare{}, band.maximum());
    ChannelHistograms histograms(band.maximum());
    for (std::int32_t y = 0; y < kHeight; y += kBandRows) {
      const BandView rows = band.rowsFrom(y, std::min(kBandRows, kHeight - y));
      extremes.include(rows);
      histograms.include(rows);
    }
    EXPECT_EQ(extremes.points().white, white) << entry.name;
    EXPECT_EQ(extremes.points().black, black) << entry.name;
    // Pixels are counted, not samples: 53 × 11 = 583 in every layout, however many channels it
    // has.
    EXPECT_EQ(histograms.pixelCount(), kWidth * kHeight) << entry.name;
    for (int channel = 0; channel < 3; ++channel) {
      for (std::int32_t value = 0; value <= band.maximum(); ++value) {
        // Stops at the first difference, since a 16-bit layout compares 3 × 65536 counts and one
        // misread sample could spoil many of them.
        ASSERT_EQ(histograms.count(channel, value),
                  counts[channel][static_cast<std::size_t>(value)])
            << entry.name << ", channel " << channel << ", value " << value;
      }
    }
  }
}

TEST(SampleWalk, TheAreaMeasureAndTheBlockMeansSumEveryColourSample) {
  // Columns 5 to 34 and rows 3 to 8. The area takes the last row of the first band, the whole
  // second band and the first row of the third, so its sums must carry over from band to band.
  const PictureArea area{5, 3, 30, 6};
  constexpr std::int32_t kBlock = 8;
  for (const Layout& entry : everyLayout()) {
    const Band band = randomBand(entry.layout, 5);
    // The area's sums and extremes; each block's mean, rounded half up.
    std::array<std::int64_t, 3> sums{};
    FoundPoints areaExtremes;
    // The minimum has to start at the top of the range, or no value would replace it.
    areaExtremes.black.fill(band.maximum());
    for (std::int32_t y = area.y; y < area.y + area.height; ++y) {
      for (std::int32_t x = area.x; x < area.x + area.width; ++x) {
        for (int channel = 0; channel < 3; ++channel) {
          const std::int32_t value = band.value(x, y, channel);
          sums[channel] += value;
          areaExtremes.white[channel] = std::max(areaExtremes.white[channel], value);
          areaExtremes.black[channel] = std::min(areaExtremes.black[channel], value);
        }
      }
    }
    FoundPoints blockMeans;
    blockMeans.black.fill(band.maximum());
    for (std::int32_t top = 0; top < kHeight; top += kBlock) {
      for (std::int32_t left = 0; left < kWidth; left += kBlock) {
        for (int channel = 0; channel < 3; ++channel) {
          std::int64_t sum = 0;
          std::int64_t count = 0;
          for (std::int32_t y = top; y < std::min(top + kBlock, kHeight); ++y) {
            // The count takes in only pixels inside the picture. Blocks at the right and bottom
            // edges are cut short, the corner one to 5 × 3 = 15 pixels, and are divided by their
            // own count, not by 64.
            for (std::int32_t x = left; x < std::min(left + kBlock, kWidth); ++x, ++count)
              sum += band.value(x, y, channel);
          }
          // Adding half the divisor before the integer division rounds halves up: a sum of 5 over
          // 2 pixels gives (10 + 2) / 4 = 3, and a sum of 9 over 4 gives (18 + 4) / 8 = 2.
          const auto mean = static_cast<std::int32_t>((2 * sum + count) / (2 * count));
          blockMeans.white[channel] = std::max(blockMeans.white[channel], mean);
          blockMeans.black[channel] = std::min(blockMeans.black[channel], mean);
        }
      }
    }

    AreaMeasure areaMeasure(area, band.maximum());
    // The rule gets the same size twice, so one set of reference means serves both white and
    // black.
    BlockPoints blockMeasure(BlockRule{kBlock, kBlock}, band.maximum());
    for (std::int32_t y = 0; y < kHeight; y += kBandRows) {
      const BandView rows = band.rowsFrom(y, std::min(kBandRows, kHeight - y));
      // The area measure is told where the band lies in the picture. The block measure gets no
      // position, so its bands must come from the top down without a gap; a block of eight rows
      // spans two of them.
      areaMeasure.include(rows, y);
      blockMeasure.include(rows);
    }
    const std::int64_t pixels = std::int64_t{area.width} * area.height;
    for (int channel = 0; channel < 3; ++channel) {
      // The same rounding of halves upwards as for the blocks, over 30 × 6 = 180 pixels.
      EXPECT_EQ(areaMeasure.mean()[channel], (2 * sums[channel] + pixels) / (2 * pixels))
          << entry.name << ", channel " << channel;
    }
    EXPECT_EQ(areaMeasure.extremes().white, areaExtremes.white) << entry.name;
    EXPECT_EQ(areaMeasure.extremes().black, areaExtremes.black) << entry.name;
    EXPECT_EQ(blockMeasure.points().white, blockMeans.white) << entry.name;
    EXPECT_EQ(blockMeasure.points().black, blockMeans.black) << entry.name;
  }
}

// A different result per channel, so that a grey's three results differ;
// where asked, toLinear fails for one value of the red channel.
class ChannelOffsets final : public ChannelFormulas {
 public:
  // A failing value of -1 matches no sample, so nothing fails.
  ChannelOffsets(std::int32_t maximum, std::int32_t failing)
      : maximum_(maximum), failing_(failing) {}
  StoredDouble toLinear(int channel, std::int32_t value) const override {
    // The message is the value itself, which lets the test tell which sample stopped the press.
    if (channel == 0 && value == failing_) throw std::runtime_error(std::to_string(value));
    return static_cast<double>(value);
  }
  std::int64_t solve(int channel, StoredDouble linear) const override {
    // The value is inverted and then shifted by 0, 3 or 6 steps for R, G and B. A step is 1 at 8
    // bits and 65535 / 255 = 257 at 16 bits. The shift can pass the maximum, as value 0 does in
    // blue with 261, so the expected pixels are taken from the tables and not from this formula.
    return maximum_ - static_cast<std::int64_t>(linear.value()) + 3 * channel * (maximum_ / 255);
  }

 private:
  std::int32_t maximum_;
  std::int32_t failing_;
};

// The pixel (x, y) of the band pressed as the pixel loop writes it: its
// colour samples through the tables (a grey as the grey nearest the mean of
// its three results, a palette's as the palette's closest grey, the earlier
// on a tie), its alpha as it was.
std::vector<std::uint16_t> pressedPixel(const Band& band, const ChannelTables& tables,
                                        std::int32_t x, std::int32_t y) {
  const std::uint16_t* in = band.pixel(x, y);
  // Starts from all samples of the pixel, so that alpha is carried over and only the colour
  // samples are replaced.
  std::vector<std::uint16_t> out(in, in + band.layout.samplesPerPixel());
  const Channels result = tables.resultOf(band.colour(x, y));
  if (band.layout.colourChannels == 3) {
    out[0] = static_cast<std::uint16_t>(result.R);
    out[1] = static_cast<std::uint16_t>(result.G);
    out[2] = static_cast<std::uint16_t>(result.B);
  } else if (band.layout.palette.empty()) {
    // A third of a whole number never ends in one half, so the way lround breaks ties does not
    // matter. Results of 155, 158 and 161 give 158.
    out[0] = static_cast<std::uint16_t>(std::lround((result.R + result.G + result.B) / 3.0));
  } else {
    const double mean = (result.R + result.G + result.B) / 3.0;
    std::size_t closest = 0;
    for (std::size_t index = 1; index < band.layout.palette.size(); ++index) {
      const auto distance = [&](std::size_t at) {
        return std::abs(splitColor(band.layout.palette[at]).R - mean);
      };
      // Strictly less, so an equal distance keeps the earlier index. With the uneven palette a
      // mean of 0 gives index 0, though indices 1 and 2 hold the same grey.
      if (distance(index) < distance(closest)) closest = index;
    }
    out[0] = static_cast<std::uint16_t>(closest);
  }
  return out;
}

TEST(SampleWalk, TheMappingAndTheWholePressMapEveryPixel) {
  for (const Layout& entry : everyLayout()) {
    const Band band = randomBand(entry.layout, 7);
    const std::size_t stride = entry.layout.samplesPerPixel();
    // A press that fails nowhere, by the mapping; one that fails for a red
    // value the band holds, by the whole press, which stops at the first
    // failing pixel column by column.
    const ChannelTables tables =
        ChannelTables::build(ChannelOffsets(band.maximum(), -1), band.maximum());
    // Taken from the pixel in the middle, so the band is certain to hold it; an equal red value
    // may still come earlier.
    const std::int32_t failingValue = band.value(kWidth / 2, kHeight / 2, 0);
    const ChannelTables failing =
        ChannelTables::build(ChannelOffsets(band.maximum(), failingValue), band.maximum());
    // Starting outside the picture marks that nothing has been found yet. Both loops test it, so
    // the search ends at the first match, going down each column before moving right.
    std::int32_t failingColumn = kWidth;
    std::int32_t failingRow = kHeight;
    for (std::int32_t x = 0; x < kWidth && failingColumn == kWidth; ++x) {
      for (std::int32_t y = 0; y < kHeight && failingColumn == kWidth; ++y) {
        if (band.value(x, y, 0) == failingValue) {
          failingColumn = x;
          failingRow = y;
        }
      }
    }

    BandMapping mapping(entry.layout);
    ASSERT_TRUE(mapping.thenPress(tables)) << entry.name;
    std::vector<std::uint8_t> mapped(band.rows.size());
    // All 583 pixels go through as a single run, which relies on the packed rows following each
    // other without padding.
    mapping.map(band.rows.data(), mapped.data(), static_cast<std::size_t>(kWidth) * kHeight);
    // Filled with zeros, so that pixels the press never reached can be recognised afterwards.
    std::vector<std::uint8_t> pressed(band.rows.size(), 0);
    std::string failure = "none";
    try {
      // The failure comes back as a value and is rethrown here only to read its message.
      if (const std::exception_ptr raised = pressWholeRows(band.view(), pressed.data(), failing))
        std::rethrow_exception(raised);
    } catch (const std::exception& error) {
      failure = error.what();
    }
    EXPECT_EQ(failure, std::to_string(failingValue)) << entry.name;

    const std::vector<std::uint16_t> mappedSamples = samplesOfRows(mapped, entry.layout);
    const std::vector<std::uint16_t> pressedSamples = samplesOfRows(pressed, entry.layout);
    for (std::int32_t y = 0; y < kHeight; ++y) {
      for (std::int32_t x = 0; x < kWidth; ++x) {
        const std::size_t at = (static_cast<std::size_t>(y) * kWidth + x) * stride;
        const std::vector<std::uint16_t> byMapping(mappedSamples.begin() + at,
                                                   mappedSamples.begin() + at + stride);
        ASSERT_EQ(byMapping, pressedPixel(band, tables, x, y))
            << entry.name << ", mapped pixel " << x << ", " << y;
        // Written are the columns left of the failing pixel and the pixels above it in its own
        // column. With a failure at (2, 3) that makes 2 × 11 + 3 = 25 pixels; the failing pixel
        // itself stays zero.
        const bool written = x < failingColumn || (x == failingColumn && y < failingRow);
        const std::vector<std::uint16_t> byPress(pressedSamples.begin() + at,
                                                 pressedSamples.begin() + at + stride);
        // Only the chosen branch is evaluated, so the failing tables are asked just for pixels
        // before the first failure, whose red values do not fail.
        ASSERT_EQ(byPress, written ? pressedPixel(band, failing, x, y)
                                   : std::vector<std::uint16_t>(stride, 0))
            << entry.name << ", pressed pixel " << x << ", " << y;
      }
    }
  }
}

}  // namespace
}  // namespace unveil
