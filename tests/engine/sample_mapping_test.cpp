// Presses on samples against the presses on the picture model and against
// the pixel loop's rules for grey, alpha and the first failing pixel.

#include "sample_mapping.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "additive_inversion.h"
#include "press_mapping.h"

namespace unveil {
namespace {

PressInputs measuredInputs() {
  PressInputs inputs;
  inputs.curves = {MeasuredCurve{2.02334, 61.3}, MeasuredCurve{2.126775, 147.26},
                   MeasuredCurve{1.970057, 11.52}};
  inputs.white = {220, 200, 250};
  inputs.black = {30, 12, 60};
  return inputs;
}

ChannelTables additiveTables() {
  NoDisplay display;
  return ChannelTables::build(*estimateAdditiveInversion(measuredInputs(), display).formulas);
}

TEST(SampleMapping, EightBitColourEqualsThePressMappingOverEveryValue) {
  const ChannelTables tables = additiveTables();
  PressMapping bytes(PictureKind::DirectColour, {});
  SampleMapping samples(255, 3, 4);
  for (int press = 0; press < 2; ++press) {
    ASSERT_TRUE(bytes.thenPress(tables));
    ASSERT_TRUE(samples.thenPress(tables));
  }
  for (std::uint16_t value = 0; value <= 255; ++value) {
    std::uint8_t pixel[3] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value),
                             static_cast<std::uint8_t>(255 - value)};
    std::uint16_t sample[4] = {pixel[0], pixel[1], pixel[2], 1234};
    bytes.mapPixels(pixel, pixel, 1);
    samples.mapSamples(sample, 1);
    EXPECT_EQ(sample[0], pixel[0]) << value;
    EXPECT_EQ(sample[1], pixel[1]) << value;
    EXPECT_EQ(sample[2], pixel[2]) << value;
    EXPECT_EQ(sample[3], 1234) << "alpha, " << value;
  }
}

// A grey sample is the pixel (g, g, g), written as the grey nearest the
// mean of its three results; the curves differ per channel, so the mean
// matters. Its alpha stays.
TEST(SampleMapping, GreyIsTheRoundedMeanOfTheThreeResultsAndAlphaStays) {
  const ChannelTables tables = additiveTables();
  SampleMapping grey(255, 1, 2);
  ASSERT_TRUE(grey.thenPress(tables));
  for (std::uint16_t value = 0; value <= 255; ++value) {
    std::uint16_t sample[2] = {value, static_cast<std::uint16_t>(255 - value)};
    grey.mapSamples(sample, 1);
    const Channels result = tables.resultOf({value, value, value});
    const double mean = (result.R + result.G + result.B) / 3.0;
    EXPECT_LT(std::abs(sample[0] - mean), 0.5) << value;
    EXPECT_EQ(sample[1], 255 - value) << value;
  }
}

// Formulas that fail for chosen values: toLinear of R = 7, the solve of G
// = 9 and of B = 4.
class ChosenFailures final : public ChannelFormulas {
 public:
  StoredDouble toLinear(int channel, std::int32_t value) const override {
    if (channel == 0 && value == 7) throw std::runtime_error("R 7 to linear");
    return static_cast<double>(value);
  }
  std::int64_t solve(int channel, StoredDouble linear) const override {
    const auto value = static_cast<std::int64_t>(linear.value());
    if (channel == 1 && value == 9) throw std::runtime_error("G 9 solve");
    if (channel == 2 && value == 4) throw std::runtime_error("B 4 solve");
    return 100 - value;
  }
};

std::string messageOf(const std::exception_ptr& failure) {
  if (!failure) return "none";
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& error) {
    return error.what();
  }
}

// 3 × 2 RGB pictures: the failure is that of the first failing pixel in
// column-by-column order, and in it toLinear before solve; nothing is
// written before it is known.
TEST(PressSamplesWhole, FailsAtTheFirstFailingPixelColumnByColumn) {
  const ChannelTables tables = ChannelTables::build(ChosenFailures{});
  struct Case {
    const char* name;
    std::vector<std::uint16_t> samples;  // rows of three pixels
    const char* failure;
  };
  const Case cases[] = {
      {"none fails", {1, 2, 3, 4, 5, 6, 1, 8, 1, 10, 11, 12, 13, 14, 15, 16, 17, 18}, "none"},
      {"row by row would meet R first",
       {1, 1, 1, 1, 1, 1, 7, 1, 1, 1, 1, 1, 1, 9, 1, 1, 1, 1},
       "G 9 solve"},
      {"one pixel: toLinear before solve",
       {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 7, 9, 4},
       "R 7 to linear"},
      {"one pixel: G's solve before B's",
       {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 9, 4, 1, 1, 1},
       "G 9 solve"},
  };
  for (const Case& c : cases) {
    std::vector<std::uint16_t> samples = c.samples;
    EXPECT_EQ(messageOf(pressSamplesWhole(samples.data(), 3, 2, 3, 3, tables)), c.failure)
        << c.name;
    if (std::string(c.failure) != "none") {
      EXPECT_EQ(samples, c.samples) << c.name;
    } else {
      EXPECT_EQ(samples[0], 99) << c.name;
      EXPECT_EQ(samples[17], 82) << c.name;
    }
  }
}

}  // namespace
}  // namespace unveil
