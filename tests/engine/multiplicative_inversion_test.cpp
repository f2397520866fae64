#include <gtest/gtest.h>

#include <cmath>

#include "engine_fixture.h"
#include "test_random.h"

namespace unveil {
namespace {

using namespace unveil::testing;

TEST(MultiplicativeInversion, BlackPointIsParsedButTakesNoPart) {
  const Picture input = stripOf({{100, 100, 100}, {50, 120, 200}});
  EngineFixture reference(input);
  reference.setTriple(Field::Edit14, "200", "180", "150");
  ASSERT_EQ(reference.press(multiplicative(CurveKind::Srgb)), "");

  EngineFixture other(input);
  other.setTriple(Field::Edit14, "200", "180", "150");
  other.setTriple(Field::Edit17, "0", "-7", "999");
  ASSERT_EQ(other.press(multiplicative(CurveKind::Srgb)), "");
  EXPECT_EQ(other.displayed(), reference.displayed());

  EngineFixture bad(input);
  bad.set(Field::Edit18, "abc");
  EXPECT_EQ(bad.press(multiplicative(CurveKind::Srgb)), "''abc'' は整数ではありません");
  EXPECT_EQ(bad.text(Field::Edit20), "?");
}

// Whatever T and the filter colour come to, each channel's divisor equals
// its white-point proportion × 100 up to rounding: so with the measured
// curves a channel's result is 255 × R ÷ BR to the nearest whole number
// (halves aside), at most 255, and the white point itself becomes white.
TEST(MultiplicativeInversion, MeasuredResultIsTheRatioToTheWhitePoint) {
  TestRandom random(12345);
  for (int trial = 0; trial < 40; ++trial) {
    const std::int32_t white[3] = {1 + random.below(255), 1 + random.below(255),
                                   1 + random.below(255)};
    const double gamma[3] = {0.5 + random.below(300) / 100.0, 0.5 + random.below(300) / 100.0,
                             0.5 + random.below(300) / 100.0};
    Picture input = Picture::directColour(256, 1);
    for (std::int32_t x = 0; x < 256; ++x)
      input.writePixel(x, 0, packColor(x, 255 - x, (x * 37) % 256));
    EngineFixture window(input);
    window.setTriple(Field::Edit14, std::to_string(white[0]), std::to_string(white[1]),
                     std::to_string(white[2]));
    window.setTriple(Field::Edit21, std::to_string(gamma[0]), std::to_string(gamma[1]),
                     std::to_string(gamma[2]));
    window.setTriple(Field::Edit24, "3.5", "120", "0.25");
    ASSERT_EQ(window.press(multiplicative(CurveKind::Measured)), "");
    for (std::int32_t x = 0; x < 256; ++x) {
      const Channels in = pixelAt(input, x);
      const Channels out = pixelAt(window.displayed(), x);
      const std::int32_t inValues[3] = {in.R, in.G, in.B};
      const std::int32_t outValues[3] = {out.R, out.G, out.B};
      for (int channel = 0; channel < 3; ++channel) {
        const double ratio = 255.0 * inValues[channel] / white[channel];
        if (std::fabs(ratio - std::floor(ratio) - 0.5) < 1e-9) continue;  // exact halves
        EXPECT_EQ(outValues[channel], std::min(255L, std::lround(ratio)))
            << "white " << white[channel] << ", value " << inValues[channel] << ", gamma "
            << gamma[channel];
      }
    }
  }
}

}  // namespace
}  // namespace unveil
