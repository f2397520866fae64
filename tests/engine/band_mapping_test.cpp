// Presses as a lookup against the presses themselves: on the window's
// pictures, on every layout of samples, and where a press fails.

#include "band_mapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "additive_inversion.h"
#include "engine_fixture.h"
#include "test_random.h"

namespace unveil {
namespace {

using namespace unveil::testing;

// The drawn colours are written through writePixel, so a grey palette picture stores one of its
// own greys for each. The order in which the three next() calls run is not fixed by C++, so a seed
// may give other pixels under another compiler. Tests may therefore compare results on one
// picture, but not rely on given pixel values.
Picture randomPicture(PictureKind kind, std::uint32_t seed) {
  TestRandom random(seed);
  const auto next = [&random]() { return random.below(256); };
  std::vector<PackedColor> palette;
  // Steps of 11 give 24 greys from 0 to 253, so most results of a press fall between two greys and
  // rounding to the palette is exercised.
  for (std::int32_t grey = 0; grey < 256; grey += 11)
    palette.push_back(packColor(grey, grey, grey));
  Picture picture = kind == PictureKind::GreyPalette ? Picture::greyPalette(23, 5, palette)
                                                     : Picture::directColour(23, 5);
  for (std::int32_t x = 0; x < 23; ++x) {
    for (std::int32_t y = 0; y < 5; ++y)
      picture.writePixel(x, y, packColor(next(), next(), next()));
  }
  return picture;
}

// Compares two routes from one input: the window presses its whole picture c.presses times, while
// the mapping takes in the same presses one by one and then runs over the input once. For a grey
// palette the rounding to a palette grey after each press has to be part of the composition, since
// rounding only at the end could give another grey.
TEST(BandMapping, ComposedPressesEqualPressesOnTheWholePicture) {
  struct Case {
    const char* name;
    const Inversion& inversion;
    CurveKind curve;
    PictureKind kind;
    int presses;
  };
  const Case cases[] = {
      {"additive sRGB, colour, 1", kAdditiveInversion, CurveKind::Srgb, PictureKind::DirectColour,
       1},
      {"additive measured, colour, 3", kAdditiveInversion, CurveKind::Measured,
       PictureKind::DirectColour, 3},
      {"multiplicative sRGB, grey, 2", kMultiplicativeInversion, CurveKind::Srgb,
       PictureKind::GreyPalette, 2},
      {"multiplicative measured, colour, 2", kMultiplicativeInversion, CurveKind::Measured,
       PictureKind::DirectColour, 2},
      {"additive measured, grey, 3", kAdditiveInversion, CurveKind::Measured,
       PictureKind::GreyPalette, 3},
  };
  for (const Case& c : cases) {
    const Picture input = randomPicture(c.kind, 99);
    EngineFixture window(input);
    window.setTriple(Field::Edit5, "220", "200", "250");
    window.setTriple(Field::Edit10, "30", "12", "60");
    window.setTriple(Field::Edit14, "220", "200", "250");
    BandMapping mapping(input.layout());
    for (int press = 0; press < c.presses; ++press) {
      // The estimate is read before the window presses, so both routes work from the fields as
      // they stand at the start of this round.
      const Estimate estimate = estimateFromFields(window, c.inversion, c.curve);
      ASSERT_TRUE(mapping.thenPress(ChannelTables::build(*estimate.formulas))) << c.name;
      ASSERT_EQ(window.press(inversionPress(c.inversion, c.curve)), "") << c.name;
    }
    // Starting from a copy gives the result the input's size, kind and palette, which the
    // comparison below needs; the loop then overwrites the rows.
    Picture mapped = input;
    for (std::int32_t y = 0; y < input.height(); ++y) {
      mapping.map(input.row(y), mapped.row(y), static_cast<std::size_t>(input.width()));
    }
    EXPECT_EQ(mapped, window.displayed()) << c.name;
  }
}

// A failing formula does not make build throw: the failure is kept in the tables and thenPress
// answers false. The mapping must then be as it was before the call, here one without any press,
// which leaves samples unchanged.
TEST(BandMapping, RefusesAPressWhoseTablesFail) {
  EngineFixture window;
  window.set(Field::Edit14, "0");  // T is 0 and the R divisor with it
  BandMapping mapping(BandLayout{});
  const Estimate estimate = estimateFromFields(window, kMultiplicativeInversion, CurveKind::Srgb);
  EXPECT_FALSE(mapping.thenPress(ChannelTables::build(*estimate.formulas)));
  std::uint8_t pixel[3] = {1, 2, 3};
  // Input and output are the same buffer, so this also relies on map working in place.
  mapping.map(pixel, pixel, 1);
  EXPECT_EQ(pixel[0], 1);
  EXPECT_EQ(pixel[2], 3);
}

// One set of points and curves expressed for either sample depth. At a maximum of 65535 the scale
// is exactly 257, so the white point 220, 210, 200 becomes 56540, 53970, 51400 and the black point
// 30, 40, 50 becomes 7710, 10280, 12850. The curves have to be moved to the same maximum, or
// points and curves would disagree.
PressInputs measuredInputs(std::int32_t channelMaximum) {
  PressInputs inputs;
  inputs.curves = {MeasuredCurve{2.02334, 61.3}, MeasuredCurve{2.126775, 147.26},
                   MeasuredCurve{1.970057, 11.52}};
  for (ToneCurve& curve : inputs.curves) curve = curve.atChannelMaximum(channelMaximum);
  const double scale = channelMaximum / 255.0;
  for (int channel = 0; channel < 3; ++channel) {
    inputs.white[channel] = static_cast<std::int32_t>(std::lround((220 - 10 * channel) * scale));
    inputs.black[channel] = static_cast<std::int32_t>(std::lround((30 + 10 * channel) * scale));
  }
  return inputs;
}

ChannelTables additiveTables(std::int32_t channelMaximum) {
  NoDisplay display;
  // The estimate is a temporary that lives until the end of this full expression, so its formulas
  // can still be read while build runs.
  return ChannelTables::build(
      *estimateAdditiveInversion(measuredInputs(channelMaximum), display).formulas, channelMaximum);
}

// Every layout's samples go through their channel's tables (a grey as the
// pixel (g, g, g), written as the grey nearest the mean of its three
// results, which differ since the curves do), and alpha stays as it is.
TEST(BandMapping, EveryLayoutMapsItsColourSamplesAndKeepsAlpha) {
  for (const int bits : {8, 16}) {
    // Tables depend on the sample depth alone, so the four layouts of one depth share them.
    const ChannelTables tables = additiveTables(bits == 16 ? 65535 : 255);
    for (const int colourChannels : {1, 3}) {
      for (const bool alpha : {false, true}) {
        const BandLayout layout{colourChannels, alpha, bits, {}};
        const std::string name = std::to_string(bits) + " bits, " + std::to_string(colourChannels) +
                                 (alpha ? " and alpha" : "");
        BandMapping mapping(layout);
        ASSERT_TRUE(mapping.thenPress(tables)) << name;
        // The sum differs for all eight layouts (9 to 12 at 8 bits, 17 to 20 at 16), so no two
        // draw from the same seed.
        TestRandom random(static_cast<std::uint32_t>(bits + colourChannels + alpha));
        constexpr std::size_t kPixels = 500;
        const std::size_t samples = kPixels * layout.samplesPerPixel();
        std::vector<std::uint16_t> values(samples);
        for (std::uint16_t& value : values)
          value = static_cast<std::uint16_t>(
              random.below(static_cast<std::uint32_t>(layout.maximum()) + 1));
        std::vector<std::uint8_t> band(layout.rowBytes(kPixels));
        const auto sampleAt = [&](const std::vector<std::uint8_t>& bytes, std::size_t index) {
          // Both returns must have the same type for the lambda's return type to be deduced, so
          // the byte is widened here. The 16-bit samples are copied in the machine's own byte
          // order, the same way they are put into the band.
          if (bits == 8) return std::uint16_t{bytes[index]};
          std::uint16_t value;
          std::memcpy(&value, bytes.data() + 2 * index, 2);
          return value;
        };
        for (std::size_t index = 0; index < samples; ++index) {
          if (bits == 8) {
            band[index] = static_cast<std::uint8_t>(values[index]);
          } else {
            std::memcpy(band.data() + 2 * index, &values[index], 2);
          }
        }
        // Mapped in place; the untouched inputs remain in values for the checks below.
        mapping.map(band.data(), band.data(), kPixels);
        for (std::size_t pixel = 0; pixel < kPixels; ++pixel) {
          const std::uint16_t* in = values.data() + pixel * layout.samplesPerPixel();
          const std::size_t at = pixel * layout.samplesPerPixel();
          if (colourChannels == 3) {
            const Channels result = tables.resultOf({in[0], in[1], in[2]});
            ASSERT_EQ(sampleAt(band, at), result.R) << name << ", pixel " << pixel;
            ASSERT_EQ(sampleAt(band, at + 1), result.G) << name << ", pixel " << pixel;
            ASSERT_EQ(sampleAt(band, at + 2), result.B) << name << ", pixel " << pixel;
          } else {
            const Channels result = tables.resultOf({in[0], in[0], in[0]});
            const double mean = (result.R + result.G + result.B) / 3.0;
            // The mean of three whole numbers ends in 0, 1/3 or 2/3, never in a half, so exactly
            // one whole number lies within 0.5 of it. Results 10, 11 and 13 have the mean 11.33
            // and allow only 11.
            ASSERT_LT(std::abs(sampleAt(band, at) - mean), 0.5) << name << ", pixel " << pixel;
          }
          if (alpha) {
            ASSERT_EQ(sampleAt(band, at + layout.samplesPerPixel() - 1),
                      in[layout.samplesPerPixel() - 1])
                << name << ", alpha of pixel " << pixel;
          }
        }
      }
    }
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
    // The inputs in the cases below lie between 1 and 18, so a written sample is between 82 and 99
    // and cannot be mistaken for the 0 of an unwritten one.
    return 100 - value;
  }
};

// An exception_ptr gives no direct access to its exception, so it is rethrown to read the text. A
// null pointer means that nothing failed.
std::string messageOf(const std::exception_ptr& failure) {
  if (!failure) return "none";
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& error) {
    return error.what();
  }
}

// Every value failing at 16 bits: runs of one failure are one kept
// exception (not 196,608, which a small address space cannot hold), and a
// different failure is kept apart with its own text.
class FailingRuns final : public ChannelFormulas {
 public:
  StoredDouble toLinear(int, std::int32_t value) const override {
    return static_cast<double>(value);
  }
  std::int64_t solve(int, StoredDouble linear) const override {
    if (linear.value() < 1000) throw std::runtime_error("below 1000");
    // Same text as the run before it but another type, so a build that compared texts alone would
    // wrongly join value 1000 to the values 0 to 999.
    if (linear.value() == 1000) throw std::logic_error("below 1000");
    throw std::runtime_error("from 1001");
  }
};

TEST(ChannelTables, KeepsOneExceptionForEachRunOfEqualFailures) {
  const ChannelTables tables = ChannelTables::build(FailingRuns{}, 65535);
  const auto failureAt = [&](std::int32_t value) {
    // All three channels fail for such a pixel, so the pointer comparisons below rely on failureOf
    // choosing the same channel for every value.
    return tables.failureOf({value, value, value});
  };
  EXPECT_EQ(messageOf(failureAt(0)), "below 1000");
  EXPECT_EQ(messageOf(failureAt(1000)), "below 1000");
  EXPECT_EQ(messageOf(failureAt(65535)), "from 1001");
  // Equal exception pointers refer to one and the same exception object, so this proves sharing,
  // which equal texts would not.
  EXPECT_EQ(failureAt(0), failureAt(999));
  EXPECT_NE(failureAt(999), failureAt(1000)) << "another type, the same text";
  EXPECT_EQ(failureAt(1001), failureAt(65535));
  EXPECT_EQ(tables.channels[0].solveFailure[5], tables.channels[0].solveFailure[6]);
}

// 3 × 2 pictures of R, G, B bytes: the failure is that of the first failing
// pixel in column-by-column order, and in it toLinear before solve; the
// pixels before it are written, none after, as by the pixel loop.
TEST(PressWholeRows, FailsAtTheFirstFailingPixelColumnByColumn) {
  const ChannelTables tables = ChannelTables::build(ChosenFailures{});
  struct Case {
    const char* name;
    std::vector<std::uint8_t> rows;  // two rows of three pixels
    const char* failure;
    // The pixels written before it, in row order.
    std::vector<bool> written;
  };
  // Pixels are numbered in row order, 0 to 2 above 3 to 5, but visited as 0, 3, 1, 4, 2, 5. In the
  // second case pixel 4 fails on G = 9 before pixel 2 with R = 7 is reached, so 0, 3 and 1 are
  // written. In the third the failing pixel is the last one visited, so the other five are
  // written.
  const Case cases[] = {
      {"none fails",
       {1, 2, 3, 4, 5, 6, 1, 8, 1, 10, 11, 12, 13, 14, 15, 16, 17, 18},
       "none",
       {true, true, true, true, true, true}},
      {"row by row would meet R first",
       {1, 1, 1, 1, 1, 1, 7, 1, 1, 1, 1, 1, 1, 9, 1, 1, 1, 1},
       "G 9 solve",
       {true, true, false, true, false, false}},
      {"one pixel: toLinear before solve",
       {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 7, 9, 4},
       "R 7 to linear",
       {true, true, true, true, true, false}},
      {"one pixel: G's solve before B's",
       {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 9, 4, 1, 1, 1},
       "G 9 solve",
       {true, true, false, true, false, false}},
  };
  const BandLayout layout;
  for (const Case& c : cases) {
    std::vector<std::uint8_t> out(c.rows.size(), 0);
    // The failure comes back as a value instead of being thrown, so the partly written output can
    // be examined afterwards.
    EXPECT_EQ(messageOf(pressWholeRows(BandView{layout, c.rows.data(), 3, 2}, out.data(), tables)),
              c.failure)
        << c.name;
    for (std::size_t pixel = 0; pixel < 6; ++pixel) {
      // The R sample stands for its whole pixel here; G and B are not compared.
      EXPECT_EQ(out[3 * pixel], c.written[pixel] ? 100 - c.rows[3 * pixel] : 0)
          << c.name << ", pixel " << pixel;
    }
  }
}

}  // namespace
}  // namespace unveil
