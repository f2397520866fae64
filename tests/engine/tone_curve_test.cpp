#include "tone_curve.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "arithmetic_failure_name.h"

namespace unveil {
namespace {

using testing::arithmeticFailureOf;

// The measured curves of the window's initial gamma and luminance fields.
const std::array<MeasuredCurve, 3> kInitialMeasuredCurves = {
    MeasuredCurve{2.02334, 61.3}, MeasuredCurve{2.126775, 147.26}, MeasuredCurve{1.970057, 11.52}};

std::string digits(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*g", std::numeric_limits<double>::max_digits10, value);
  return text;
}

TEST(SrgbCurve, ToLinearToTheLastDigit) {
  struct Case {
    std::int32_t value;
    double expected;
  };
  const Case cases[] = {
      {0, 0.0},
      {10, 0.003035269835488375},   // last value on the linear segment
      {11, 0.0033465357638991586},  // first value on the power segment
      {128, 0.21586050011389915},
      {255, 1.0},
      {-5, static_cast<double>(-5.0L / 3294.6L)},  // negative, no failure
  };
  for (const Case& c : cases) {
    EXPECT_EQ(digits(SrgbCurve{}.toLinear(c.value).value()), digits(c.expected)) << c.value;
  }
}

TEST(SrgbCurve, ToValue) {
  struct Case {
    double linear;
    std::int64_t expected;
  };
  const Case cases[] = {
      {0.0, 0},   {0.0031308, 10},  // the threshold itself takes the linear segment: 10.3147…
      {0.5, 188},                   // 187.516…
      {1.0, 255}, {4.0, 465},       // unclamped: 465.29…
  };
  for (const Case& c : cases) EXPECT_EQ(SrgbCurve{}.toValue(c.linear), c.expected) << c.linear;
}

TEST(ToneCurves, EveryChannelValueRoundTrips) {
  for (std::int32_t value = 0; value <= 255; ++value) {
    EXPECT_EQ(SrgbCurve{}.toValue(SrgbCurve{}.toLinear(value)), value) << "sRGB " << value;
    for (std::size_t channel = 0; channel < 3; ++channel) {
      const MeasuredCurve& curve = kInitialMeasuredCurves[channel];
      EXPECT_EQ(curve.toValue(curve.toLinear(value)), value)
          << "channel " << channel << ", " << value;
    }
  }
}

// At 16 bits every value round-trips too, and each curve is the 8-bit one
// on a finer scale: 257 × v at 16 bits is the linear value of v at 8 bits,
// up to the last bits of the two literals of the linear segment. A formula
// left at 255 would round-trip but miss the scale.
TEST(ToneCurves, SixteenBitCurvesRoundTripAndKeepTheEightBitScale) {
  std::vector<ToneCurve> curves{ToneCurve(SrgbCurve{})};
  for (const MeasuredCurve& curve : kInitialMeasuredCurves) curves.emplace_back(curve);
  for (std::size_t index = 0; index < curves.size(); ++index) {
    const ToneCurve deep = curves[index].atChannelMaximum(kDeepChannelMaximum);
    EXPECT_EQ(deep.channelMaximum(), 65535);
    for (std::int32_t value = 0; value <= 65535; ++value) {
      ASSERT_EQ(deep.toValue(deep.toLinear(value)), value) << "curve " << index << ", " << value;
    }
    for (std::int32_t value = 0; value <= 255; ++value) {
      const double eight = curves[index].toLinear(value).value();
      EXPECT_NEAR(deep.toLinear(257 * value).value(), eight, eight * 1e-15)
          << "curve " << index << ", " << value;
    }
  }
  EXPECT_THROW(ToneCurve(SrgbCurve{}).atChannelMaximum(1023), std::invalid_argument);
}

TEST(MeasuredCurve, InitialRedChannel) {
  const MeasuredCurve red = kInitialMeasuredCurves[0];
  EXPECT_EQ(red.toLinear(0).value(), 0.0);
  EXPECT_EQ(digits(red.toLinear(128).value()), digits(15.198953483016584));
  EXPECT_EQ(red.toLinear(255).value(), 61.3);
  EXPECT_EQ(red.toValue(61.3), 255);
  EXPECT_EQ(red.toValue(100.0), 325);
}

TEST(MeasuredCurve, DegenerateParameters) {
  struct Case {
    const char* name;
    MeasuredCurve curve;
    bool linearDirection;  // toLinear(value) or toValue(linear)
    std::int32_t value;
    double linear;
    const char* failure;
    double expectedLinear;
  };
  const Case cases[] = {
      {"gamma 0: any value gives M", {0.0, 61.3}, true, 0, 0, "", 61.3},
      {"gamma 0: 200 gives M", {0.0, 61.3}, true, 200, 0, "", 61.3},
      {"gamma 0: toValue divides by the gamma", {0.0, 61.3}, false, 0, 10, "EZeroDivide", 0},
      {"gamma -2.2: zero base", {-2.2, 61.3}, true, 0, 0, "", 0},
      {"gamma -1: zero base, whole exponent", {-1.0, 61.3}, true, 0, 0, "EZeroDivide", 0},
      {"M 0: toLinear gives 0", {2.0, 0.0}, true, 200, 0, "", 0},
      {"M 0: positive L", {2.0, 0.0}, false, 0, 5, "EZeroDivide", 0},
      {"M 0: L 0", {2.0, 0.0}, false, 0, 0, "EInvalidOp", 0},
      {"negative M, fractional reciprocal", {2.2, -61.3}, false, 0, 5, "EInvalidOp", 0},
      {"negative value, fractional gamma", {2.2, 61.3}, true, -5, 0, "EInvalidOp", 0},
      {"negative value, gamma 1", {1.0, 255.0}, true, -5, 0, "", -5},
      {"negative value, gamma 2", {2.0, 255.0 * 255.0}, true, -5, 0, "", 25},
  };
  for (const Case& c : cases) {
    double linear = -1;
    const std::string failure = arithmeticFailureOf([&] {
      if (c.linearDirection) {
        linear = c.curve.toLinear(c.value).value();
      } else {
        c.curve.toValue(c.linear);
      }
    });
    EXPECT_EQ(failure, c.failure) << c.name;
    if (c.linearDirection && failure.empty()) {
      EXPECT_DOUBLE_EQ(linear, c.expectedLinear) << c.name;
    }
  }
}

TEST(MeasuredCurve, WholeReciprocalTakesTheExactPath) {
  // Gamma 0.5: 1 ÷ 0.5 = 2, a whole exponent; gamma 1 and M 255 is the
  // identity.
  EXPECT_EQ((MeasuredCurve{0.5, 1.0}.toValue(0.25)), 16);  // (0.25)² × 255 = 15.9375
  EXPECT_EQ((MeasuredCurve{1.0, 255.0}.toValue(100.0)), 100);
}

}  // namespace
}  // namespace unveil

namespace unveil {
namespace {

// The sRGB curve in double at n + 1 points, as a profile reader samples it.
std::vector<double> srgbSamples(int steps) {
  std::vector<double> samples;
  for (int step = 0; step <= steps; ++step) {
    const double x = static_cast<double>(step) / steps;
    samples.push_back(x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4));
  }
  return samples;
}

// Sampled 16 times per channel step, the curve lands on its samples and
// agrees with the sRGB curve to within one step both ways.
TEST(SampledCurve, FollowsTheCurveItSamples) {
  const SampledCurve sampled(srgbSamples(255 * 16));
  const std::vector<double> samples = srgbSamples(255 * 16);
  for (std::int32_t value = 0; value <= 255; ++value) {
    EXPECT_EQ(sampled.toLinear(value).value(), samples[16 * value]) << value;
    EXPECT_EQ(sampled.toValue(sampled.toLinear(value)), value) << value;
    EXPECT_LE(std::abs(sampled.toValue(SrgbCurve{}.toLinear(value)) - value), 1) << value;
  }
  EXPECT_EQ(sampled.maxLuminance().value(), 1.0);
}

// Between samples and beyond the ends: the straight lines through them; a
// flat stretch gives its first value.
TEST(SampledCurve, InterpolatesAndExtendsAlongRisingSteps) {
  // Flat at 0 up to 1/5, then rising to 1 at 4/5, flat again to the end.
  const SampledCurve curve({0.0, 0.0, 0.5, 1.0, 1.0, 1.0});
  const struct {
    double linear;
    std::int64_t value;
  } inverses[] = {
      // 1.5 steps of 51 values: 76.5, ties to even.
      {0.0, 0}, {0.25, 76}, {0.5, 102}, {1.0, 153}, {1.5, 204}, {-1.0, -51},
  };
  for (const auto& c : inverses) EXPECT_EQ(curve.toValue(c.linear), c.value) << c.linear;
  // 255 ÷ 5 = 51 values per step: 51 + 25.5 lies half way up the rising step.
  EXPECT_EQ(curve.toLinear(51).value(), 0.0);
  EXPECT_NEAR(curve.toLinear(102).value(), 0.5, 1e-15);
  EXPECT_NEAR(curve.toLinear(127).value(), 0.5 + 0.5 * 25.0 / 51, 1e-15);
  EXPECT_EQ(curve.toLinear(255).value(), 1.0);
}

// At 16 bits the same samples span 0 … 65535: every 8-bit value v lands on
// the sample it lands on at 8 bits as 257 × v, and every 16-bit value comes
// back from its linear light.
TEST(SampledCurve, AtSixteenBitsSpansTheDeepScale) {
  const ToneCurve shallow(SampledCurve(srgbSamples(255 * 16)));
  const ToneCurve deep = shallow.atChannelMaximum(kDeepChannelMaximum);
  EXPECT_EQ(deep.channelMaximum(), kDeepChannelMaximum);
  for (std::int32_t value = 0; value <= 255; ++value) {
    EXPECT_EQ(deep.toLinear(257 * value).value(), shallow.toLinear(value).value()) << value;
  }
  for (std::int32_t value = 0; value <= kDeepChannelMaximum; ++value) {
    ASSERT_EQ(deep.toValue(deep.toLinear(value)), value) << value;
  }
}

TEST(SampledCurve, RefusesCurvesThatDoNotRise) {
  const std::vector<double> refused[] = {{}, {0.5}, {0.0, 0.6, 0.5, 1.0}, {0.3, 0.3}, {1.0, 0.0}};
  for (const std::vector<double>& samples : refused)
    EXPECT_THROW(SampledCurve{samples}, std::invalid_argument) << samples.size();
}

}  // namespace
}  // namespace unveil
