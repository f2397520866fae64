#include <gtest/gtest.h>

#include <cmath>

#include "engine_fixture.h"

namespace unveil {
namespace {

using namespace unveil::testing;

struct PixelCase {
  Channels in;
  Channels out;
};

struct EstimateCase {
  const char* name;
  CurveKind curve;
  const char* white[3];
  const char* transparency;
  const char* colour[3];
  PackedColor swatch;
  std::vector<PixelCase> pixels;
};

TEST(MultiplicativeInversion, EstimatesAndPixels) {
  const EstimateCase cases[] = {
      {"initial fields, sRGB",
       CurveKind::Srgb,
       {"255", "255", "255"},
       "100",
       {"255", "255", "255"},
       16777215,
       {{{0, 0, 0}, {0, 0, 0}}, {{12, 130, 255}, {12, 130, 255}}, {{255, 254, 1}, {255, 254, 1}}}},
      {"initial fields, measured",
       CurveKind::Measured,
       {"255", "255", "255"},
       "100",
       {"255", "255", "255"},
       16777215,
       {{{0, 0, 0}, {0, 0, 0}}, {{12, 130, 255}, {12, 130, 255}}, {{255, 254, 1}, {255, 254, 1}}}},
      {"coloured white, sRGB",
       CurveKind::Srgb,
       {"200", "180", "150"},
       "30",
       {"168", "129", "0"},
       33192,
       {{{100, 100, 100}, {129, 144, 173}},
        {{50, 120, 200}, {66, 172, 255}},
        {{200, 180, 150}, {255, 255, 255}},
        {{255, 255, 255}, {255, 255, 255}},
        {{0, 0, 0}, {0, 0, 0}}}},
      {"coloured white, measured",
       CurveKind::Measured,
       {"200", "180", "150"},
       "35",
       {"162", "118", "0"},
       30370,
       {{{120, 60, 30}, {153, 85, 51}}, {{50, 120, 200}, {64, 170, 255}}}},
      {"grey white",
       CurveKind::Srgb,
       {"128", "128", "128"},
       "22",
       {"0", "0", "0"},
       0,
       {{{100, 100, 100}, {202, 202, 202}}}},
      {"white just below full in B",
       CurveKind::Srgb,
       {"255", "255", "254"},
       "99",
       {"255", "255", "0"},
       packColor(255, 255, 0),
       {}},
      {"R of 1: shown as 0 although T is above 0, sRGB",
       CurveKind::Srgb,
       {"1", "255", "255"},
       "0",
       {"0", "255", "255"},
       packColor(0, 255, 255),
       {{{1, 7, 200}, {255, 7, 200}},
        {{0, 100, 100}, {0, 100, 100}},
        {{128, 255, 0}, {255, 255, 0}}}},
      {"R of 1: shown as 0 although T is above 0, measured",
       CurveKind::Measured,
       {"1", "255", "255"},
       "0",
       {"0", "255", "255"},
       packColor(0, 255, 255),
       {{{1, 7, 200}, {255, 7, 200}}, {{0, 100, 100}, {0, 100, 100}}}},
      {"white above 255 darkens, sRGB",
       CurveKind::Srgb,
       {"300", "255", "255"},
       "100",
       {"255", "255", "255"},
       16777215,
       {{{255, 255, 255}, {216, 255, 255}}}},
      {"white above 255 darkens, measured",
       CurveKind::Measured,
       {"300", "255", "255"},
       "100",
       {"255", "255", "255"},
       16777215,
       {{{255, 255, 255}, {217, 255, 255}}}},
  };
  for (const EstimateCase& c : cases) {
    Picture input = Picture::directColour(
        static_cast<std::int32_t>(std::max<std::size_t>(1, c.pixels.size())), 1);
    for (std::size_t x = 0; x < c.pixels.size(); ++x) {
      input.writePixel(static_cast<std::int32_t>(x), 0,
                       packColor(c.pixels[x].in.R, c.pixels[x].in.G, c.pixels[x].in.B));
    }
    EngineFixture window(input);
    window.setTriple(Field::Edit14, c.white[0], c.white[1], c.white[2]);
    ASSERT_EQ(window.press(multiplicative(c.curve)), "") << c.name;
    EXPECT_EQ(window.text(Field::Edit20), c.transparency) << c.name;
    EXPECT_EQ(window.text(Field::Edit8), c.colour[0]) << c.name;
    EXPECT_EQ(window.text(Field::Edit9), c.colour[1]) << c.name;
    EXPECT_EQ(window.text(Field::Edit13), c.colour[2]) << c.name;
    EXPECT_EQ(window.swatches.fillColor(Swatch::Shape2), c.swatch) << c.name;
    for (std::size_t x = 0; x < c.pixels.size(); ++x) {
      const Channels result = pixelAt(window.displayed(), static_cast<std::int32_t>(x));
      EXPECT_TRUE(result == c.pixels[x].out)
          << c.name << ": " << show(c.pixels[x].in) << " gave " << show(result) << ", expected "
          << show(c.pixels[x].out);
    }
    EXPECT_EQ(window.work(), window.displayed()) << c.name;
    // The additive panel is not touched.
    EXPECT_EQ(window.text(Field::Edit4), "?") << c.name;
    EXPECT_EQ(window.swatches.fillColor(Swatch::Shape1), 0xFFFFFFu) << c.name;
  }
}

TEST(MultiplicativeInversion, PressesCompound) {
  struct Case {
    CurveKind curve;
    Channels start;
    std::vector<Channels> afterEachPress;
  };
  const Case cases[] = {
      {CurveKind::Srgb, {100, 100, 100}, {{129, 144, 173}, {166, 205, 255}, {212, 255, 255}}},
      {CurveKind::Measured, {120, 60, 30}, {{153, 85, 51}, {195, 120, 87}}},
  };
  for (const Case& c : cases) {
    EngineFixture window(stripOf({c.start}));
    window.setTriple(Field::Edit14, "200", "180", "150");
    for (const Channels& expected : c.afterEachPress) {
      ASSERT_EQ(window.press(multiplicative(c.curve)), "");
      EXPECT_TRUE(pixelAt(window.displayed(), 0) == expected)
          << show(pixelAt(window.displayed(), 0));
    }
  }
}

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

struct FailureCase {
  const char* name;
  CurveKind curve;
  std::vector<std::pair<Field, const char*>> typed;
  Channels firstPixel;
  const char* message;
  const char* transparency;  // Edit20 afterwards
  const char* colour[3];     // Edit8, Edit9, Edit13 afterwards
  PackedColor swatch;
};

TEST(MultiplicativeInversion, FailuresLeaveWhatWasWrittenBefore) {
  const FailureCase cases[] = {
      {"zero white R, first pixel R above 0",
       CurveKind::Srgb,
       {{Field::Edit14, "0"}},
       {5, 0, 0},
       kZeroDivide,
       "0",
       {"0", "255", "255"},
       16776960},
      {"zero white R, first pixel R 0: 0 ÷ 0",
       CurveKind::Srgb,
       {{Field::Edit14, "0"}},
       {0, 9, 9},
       kInvalidOp,
       "0",
       {"0", "255", "255"},
       16776960},
      {"negative white R",
       CurveKind::Srgb,
       {{Field::Edit14, "-100"}},
       {5, 0, 0},
       kZeroDivide,
       "-3",
       {"0", "255", "255"},
       16776960},
      {"zero white R, measured",
       CurveKind::Measured,
       {{Field::Edit14, "0"}},
       {5, 0, 0},
       kZeroDivide,
       "0",
       {"0", "255", "255"},
       16776960},
      {"maximum luminance 0: the proportion is 0 ÷ 0",
       CurveKind::Measured,
       {{Field::Edit25, "0"}},
       {5, 0, 0},
       kInvalidOp,
       "?",
       {"?", "?", "?"},
       0xFFFFFF},
      {"gamma 0 for G",
       CurveKind::Measured,
       {{Field::Edit22, "0"}},
       {5, 0, 0},
       kZeroDivide,
       "100",
       {"255", "?", "?"},
       0xFFFFFF},
      {"gamma field read before the white point",
       CurveKind::Measured,
       {{Field::Edit22, "two"}, {Field::Edit14, "bad"}},
       {5, 0, 0},
       "'two' は浮動小数点数ではありません",
       "?",
       {"?", "?", "?"},
       0xFFFFFF},
      {"negative white under a fractional gamma",
       CurveKind::Measured,
       {{Field::Edit16, "-5"}},
       {5, 0, 0},
       kInvalidOp,
       "?",
       {"?", "?", "?"},
       0xFFFFFF},
  };
  for (const FailureCase& c : cases) {
    const Picture input = stripOf({c.firstPixel, {200, 200, 200}});
    for (PixelPath path : {PixelPath::Tables, PixelPath::Reference}) {
      EngineFixture window(input);
      for (const auto& [field, text] : c.typed) window.set(field, text);
      EXPECT_EQ(window.press(multiplicative(c.curve, path)), c.message) << c.name;
      EXPECT_EQ(window.text(Field::Edit20), c.transparency) << c.name;
      EXPECT_EQ(window.text(Field::Edit8), c.colour[0]) << c.name;
      EXPECT_EQ(window.text(Field::Edit9), c.colour[1]) << c.name;
      EXPECT_EQ(window.text(Field::Edit13), c.colour[2]) << c.name;
      EXPECT_EQ(window.swatches.fillColor(Swatch::Shape2), c.swatch) << c.name;
      EXPECT_EQ(window.displayed(), input) << c.name;
      EXPECT_EQ(window.work(), input) << c.name;
    }
  }
}

// Whatever T and the filter colour come to, each channel's divisor equals
// its white-point proportion × 100 up to rounding: so with the measured
// curves a channel's result is 255 × R ÷ BR to the nearest whole number
// (halves aside), at most 255, and the white point itself becomes white.
TEST(MultiplicativeInversion, MeasuredResultIsTheRatioToTheWhitePoint) {
  std::uint32_t seed = 12345;
  const auto next = [&seed](std::uint32_t bound) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % bound;
  };
  for (int trial = 0; trial < 40; ++trial) {
    const std::int32_t white[3] = {static_cast<std::int32_t>(1 + next(255)),
                                   static_cast<std::int32_t>(1 + next(255)),
                                   static_cast<std::int32_t>(1 + next(255))};
    const double gamma[3] = {0.5 + next(300) / 100.0, 0.5 + next(300) / 100.0,
                             0.5 + next(300) / 100.0};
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
