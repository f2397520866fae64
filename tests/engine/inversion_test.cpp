// What the two inversions share, as tables over both: the estimate a press
// shows and the pixels it gives, presses on presses, and what a failing
// press leaves shown. Each inversion's fields are written here by the
// window's own numbers, apart from the engine's panel descriptor, so that a
// descriptor naming the wrong field fails these tests too.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine_fixture.h"

namespace unveil {
namespace {

using namespace unveil::testing;

// One inversion and the window's fields it reads and writes.
struct PanelFields {
  const char* name;
  const Inversion& inversion;
  Field white;  // the first of the row's R, G, B
  Field black;
  Field transparency;
  std::array<Field, 3> colour;
  Swatch swatch;
};

const PanelFields kAdditive{
    .name = "additive",
    .inversion = kAdditiveInversion,
    .white = Field::Edit5,
    .black = Field::Edit10,
    .transparency = Field::Edit4,
    .colour = {Field::Edit1, Field::Edit2, Field::Edit3},
    .swatch = Swatch::Shape1,
};
const PanelFields kMultiplicative{
    .name = "multiplicative",
    .inversion = kMultiplicativeInversion,
    .white = Field::Edit14,
    .black = Field::Edit17,
    .transparency = Field::Edit20,
    .colour = {Field::Edit8, Field::Edit9, Field::Edit13},
    .swatch = Swatch::Shape2,
};

const PanelFields& otherPanel(const PanelFields& panel) {
  return &panel == &kAdditive ? kMultiplicative : kAdditive;
}

// The swatch as the window opens.
constexpr PackedColor kBlankSwatch = 0xFFFFFF;

// What a panel shows of its estimate.
struct Shown {
  std::string transparency;
  std::array<std::string, 3> colour;
  PackedColor swatch;
  bool operator==(const Shown&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Shown& shown) {
  return out << "transparency " << shown.transparency << ", colour (" << shown.colour[0] << ", "
             << shown.colour[1] << ", " << shown.colour[2] << "), swatch " << std::hex
             << shown.swatch << std::dec;
}

Shown shownIn(const EngineFixture& window, const PanelFields& panel) {
  return {
      window.text(panel.transparency),
      {window.text(panel.colour[0]), window.text(panel.colour[1]), window.text(panel.colour[2])},
      window.swatches.fillColor(panel.swatch)};
}

// A finished estimate: the swatch is filled with the colour row.
Shown finished(const char* transparency, const std::array<const char*, 3>& colour) {
  return {transparency,
          {colour[0], colour[1], colour[2]},
          packColor(std::stoi(colour[0]), std::stoi(colour[1]), std::stoi(colour[2]))};
}

// Estimates not yet made.
const Shown kNothingShown{"?", {"?", "?", "?"}, kBlankSwatch};

using PointTexts = std::array<const char*, 3>;

void typePoints(EngineFixture& window, const PanelFields& panel, const PointTexts& white,
                const PointTexts& black) {
  window.setTriple(panel.white, white[0], white[1], white[2]);
  window.setTriple(panel.black, black[0], black[1], black[2]);
}

std::string caseName(const PanelFields& panel, const char* name, CurveKind curve, PixelPath path) {
  return std::string(panel.name) + ", " + name +
         (curve == CurveKind::Srgb ? ", sRGB" : ", measured") +
         (path == PixelPath::Tables ? ", tables" : ", reference");
}

constexpr CurveKind kBothCurves[] = {CurveKind::Srgb, CurveKind::Measured};
constexpr PixelPath kBothPaths[] = {PixelPath::Tables, PixelPath::Reference};

// Every channel value in each channel: pixel x is (x, 255 − x, (x × 7) mod 256).
Picture everyValue() {
  Picture picture = Picture::directColour(256, 1);
  for (std::int32_t x = 0; x < 256; ++x)
    picture.writePixel(x, 0, packColor(x, 255 - x, (x * 7) % 256));
  return picture;
}

TEST(Inversion, InitialFieldsLeaveEveryPixelAsItWas) {
  const struct {
    const PanelFields& panel;
    Shown shown;
  } cases[] = {
      {kAdditive, finished("100", {"0", "0", "0"})},
      {kMultiplicative, finished("100", {"255", "255", "255"})},
  };
  for (const auto& c : cases) {
    for (CurveKind curve : kBothCurves) {
      for (PixelPath path : kBothPaths) {
        const std::string name = caseName(c.panel, "initial fields", curve, path);
        EngineFixture window(everyValue());
        ASSERT_EQ(window.press(inversionPress(c.panel.inversion, curve, path)), "") << name;
        EXPECT_EQ(shownIn(window, c.panel), c.shown) << name;
        EXPECT_EQ(shownIn(window, otherPanel(c.panel)), kNothingShown) << name;
        EXPECT_EQ(window.displayed(), everyValue()) << name;
        EXPECT_EQ(window.work(), everyValue()) << name;
      }
    }
  }
}

struct PixelCase {
  Channels in;
  Channels out;
};

// A picture one row high holding the colours from left to right; one black
// pixel for none.
Picture stripFrom(const std::vector<Channels>& colours) {
  Picture picture =
      Picture::directColour(static_cast<std::int32_t>(std::max<std::size_t>(1, colours.size())), 1);
  for (std::size_t x = 0; x < colours.size(); ++x) {
    const Channels& c = colours[x];
    picture.writePixel(static_cast<std::int32_t>(x), 0, packColor(c.R, c.G, c.B));
  }
  return picture;
}

Picture inputsOf(const std::vector<PixelCase>& pixels) {
  std::vector<Channels> inputs;
  for (const PixelCase& pixel : pixels) inputs.push_back(pixel.in);
  return stripFrom(inputs);
}

struct EstimateCase {
  const char* name;
  const PanelFields& panel;
  CurveKind curve;
  PointTexts white;
  PointTexts black;
  Shown shown;
  std::vector<PixelCase> pixels;
};

TEST(Inversion, EstimatesAndPixels) {
  const EstimateCase cases[] = {
      {"veil between coloured points: the black point and below become 0",
       kAdditive,
       CurveKind::Srgb,
       {"230", "220", "200"},
       {"40", "50", "60"},
       finished("77", {"86", "104", "123"}),
       {{{128, 128, 128}, {138, 134, 130}},
        {{200, 150, 100}, {221, 161, 92}},
        {{230, 220, 200}, {255, 242, 217}},
        {{40, 50, 60}, {0, 0, 0}},
        {{20, 20, 20}, {0, 0, 0}}}},
      {"veil between coloured points: the black point and below become 0",
       kAdditive,
       CurveKind::Measured,
       {"230", "220", "200"},
       {"40", "50", "60"},
       finished("79", {"86", "104", "132"}),
       {{{128, 128, 128}, {137, 134, 127}},
        {{200, 150, 100}, {221, 160, 90}},
        {{230, 220, 200}, {255, 241, 215}},
        {{40, 50, 60}, {0, 0, 0}},
        {{20, 20, 20}, {0, 0, 0}}}},
      {"points typed in hexadecimal, padded or signed: read as the veil between coloured points",
       kAdditive,
       CurveKind::Srgb,
       {"$E6", " 220", "0xC8"},
       {"040", "+50", "x3C"},
       finished("77", {"86", "104", "123"}),
       {{{128, 128, 128}, {138, 134, 130}}}},
      {"white equals black: two levels",
       kAdditive,
       CurveKind::Srgb,
       {"128", "128", "128"},
       {"128", "128", "128"},
       finished("0", {"128", "128", "128"}),
       {{{129, 128, 255}, {255, 0, 255}}, {{0, 127, 200}, {0, 0, 255}}}},
      {"white equals black: two levels",
       kAdditive,
       CurveKind::Measured,
       {"128", "128", "128"},
       {"128", "128", "128"},
       finished("0", {"128", "128", "128"}),
       {{{129, 128, 255}, {255, 0, 255}}, {{0, 127, 200}, {0, 0, 255}}}},
      {"black above white: every pixel becomes 0",
       kAdditive,
       CurveKind::Srgb,
       {"0", "0", "0"},
       {"255", "255", "255"},
       finished("0", {"255", "255", "255"}),
       {{{255, 255, 255}, {0, 0, 0}}, {{10, 128, 240}, {0, 0, 0}}}},
      {"white above the maximum: transparency shown uncapped, pixels unchanged",
       kAdditive,
       CurveKind::Srgb,
       {"300", "300", "300"},
       {"0", "0", "0"},
       finished("145", {"0", "0", "0"}),
       {{{255, 128, 0}, {255, 128, 0}}}},
      {"white above the maximum: transparency shown uncapped, pixels unchanged",
       kAdditive,
       CurveKind::Measured,
       {"300", "300", "300"},
       {"0", "0", "0"},
       finished("141", {"0", "0", "0"}),
       {{{255, 128, 0}, {255, 128, 0}}}},
      {"coloured white point: it and brighter pixels become white, black stays",
       kMultiplicative,
       CurveKind::Srgb,
       {"200", "180", "150"},
       {"0", "0", "0"},
       finished("30", {"168", "129", "0"}),
       {{{100, 100, 100}, {129, 144, 173}},
        {{50, 120, 200}, {66, 172, 255}},
        {{200, 180, 150}, {255, 255, 255}},
        {{255, 255, 255}, {255, 255, 255}},
        {{0, 0, 0}, {0, 0, 0}}}},
      {"coloured white point: dark and saturated pixels",
       kMultiplicative,
       CurveKind::Measured,
       {"200", "180", "150"},
       {"0", "0", "0"},
       finished("35", {"162", "118", "0"}),
       {{{120, 60, 30}, {153, 85, 51}}, {{50, 120, 200}, {64, 170, 255}}}},
      {"grey white point: the filter shown black",
       kMultiplicative,
       CurveKind::Srgb,
       {"128", "128", "128"},
       {"0", "0", "0"},
       finished("22", {"0", "0", "0"}),
       {{{100, 100, 100}, {202, 202, 202}}}},
      {"white B one below the maximum: the filter's B shown 0",
       kMultiplicative,
       CurveKind::Srgb,
       {"255", "255", "254"},
       {"0", "0", "0"},
       finished("99", {"255", "255", "0"}),
       {}},
      {"white R of 1: shown as 0 although T is above 0",
       kMultiplicative,
       CurveKind::Srgb,
       {"1", "255", "255"},
       {"0", "0", "0"},
       finished("0", {"0", "255", "255"}),
       {{{1, 7, 200}, {255, 7, 200}},
        {{0, 100, 100}, {0, 100, 100}},
        {{128, 255, 0}, {255, 255, 0}}}},
      {"white R of 1: shown as 0 although T is above 0",
       kMultiplicative,
       CurveKind::Measured,
       {"1", "255", "255"},
       {"0", "0", "0"},
       finished("0", {"0", "255", "255"}),
       {{{1, 7, 200}, {255, 7, 200}}, {{0, 100, 100}, {0, 100, 100}}}},
      {"white R above the maximum: R darkens",
       kMultiplicative,
       CurveKind::Srgb,
       {"300", "255", "255"},
       {"0", "0", "0"},
       finished("100", {"255", "255", "255"}),
       {{{255, 255, 255}, {216, 255, 255}}}},
      {"white R above the maximum: R darkens",
       kMultiplicative,
       CurveKind::Measured,
       {"300", "255", "255"},
       {"0", "0", "0"},
       finished("100", {"255", "255", "255"}),
       {{{255, 255, 255}, {217, 255, 255}}}},
  };
  for (const EstimateCase& c : cases) {
    for (PixelPath path : kBothPaths) {
      const std::string name = caseName(c.panel, c.name, c.curve, path);
      const Picture input = inputsOf(c.pixels);
      EngineFixture window(input);
      typePoints(window, c.panel, c.white, c.black);
      ASSERT_EQ(window.press(inversionPress(c.panel.inversion, c.curve, path)), "") << name;
      EXPECT_EQ(shownIn(window, c.panel), c.shown) << name;
      for (std::size_t x = 0; x < c.pixels.size(); ++x) {
        const Channels result = pixelAt(window.displayed(), static_cast<std::int32_t>(x));
        EXPECT_TRUE(result == c.pixels[x].out)
            << name << ": " << show(c.pixels[x].in) << " gave " << show(result) << ", expected "
            << show(c.pixels[x].out);
      }
      EXPECT_EQ(window.work(), window.displayed()) << name;
      EXPECT_EQ(window.pictures.picture(Slot::Image2), input) << name;
      EXPECT_EQ(shownIn(window, otherPanel(c.panel)), kNothingShown) << name;
    }
  }
}

// A press inverts the picture shown, so a second press inverts the first
// one's result again, exactly as a fresh window would from that result.
TEST(Inversion, PressesCompound) {
  const struct {
    const char* name;
    const PanelFields& panel;
    CurveKind curve;
    PointTexts white;
    PointTexts black;
    std::vector<Channels> start;
    std::vector<std::vector<Channels>> afterEachPress;
  } cases[] = {
      {"veil between coloured points",
       kAdditive,
       CurveKind::Srgb,
       {"230", "220", "200"},
       {"40", "50", "60"},
       {{128, 128, 128}, {200, 150, 100}},
       {{{138, 134, 130}, {221, 161, 92}}, {{149, 141, 132}, {245, 174, 80}}}},
      {"coloured white point: brightens until white",
       kMultiplicative,
       CurveKind::Srgb,
       {"200", "180", "150"},
       {"0", "0", "0"},
       {{100, 100, 100}},
       {{{129, 144, 173}}, {{166, 205, 255}}, {{212, 255, 255}}}},
      {"coloured white point: dark pixels brighten press by press",
       kMultiplicative,
       CurveKind::Measured,
       {"200", "180", "150"},
       {"0", "0", "0"},
       {{120, 60, 30}},
       {{{153, 85, 51}}, {{195, 120, 87}}}},
  };
  for (const auto& c : cases) {
    const std::string name = caseName(c.panel, c.name, c.curve, PixelPath::Tables);
    EngineFixture window(stripFrom(c.start));
    typePoints(window, c.panel, c.white, c.black);
    for (std::size_t press = 0; press < c.afterEachPress.size(); ++press) {
      const Picture before = window.displayed();
      ASSERT_EQ(window.press(inversionPress(c.panel.inversion, c.curve)), "") << name;
      for (std::size_t x = 0; x < c.start.size(); ++x) {
        const Channels result = pixelAt(window.displayed(), static_cast<std::int32_t>(x));
        EXPECT_TRUE(result == c.afterEachPress[press][x])
            << name << ": press " << press + 1 << ", pixel " << x << " is " << show(result);
      }
      EngineFixture fresh(before);
      typePoints(fresh, c.panel, c.white, c.black);
      ASSERT_EQ(fresh.press(inversionPress(c.panel.inversion, c.curve)), "") << name;
      EXPECT_EQ(fresh.displayed(), window.displayed()) << name << ": press " << press + 1;
    }
  }
}

// What a failing press has written: the fields and swatch it changed, and
// neither picture.
struct FailureCase {
  const char* name;
  const PanelFields& panel;
  CurveKind curve;
  std::vector<std::pair<Field, const char*>> typed;
  std::vector<Channels> picture;
  const char* message;
  Shown shown;
};

TEST(Inversion, FailuresLeaveWhatWasWrittenBefore) {
  const std::vector<Channels> twoColours{{10, 20, 30}, {200, 100, 50}};
  const FailureCase cases[] = {
      {"white point not an integer",
       kAdditive,
       CurveKind::Srgb,
       {{Field::Edit6, "12.5"}},
       twoColours,
       "''12.5'' は整数ではありません",
       kNothingShown},
      {"black point read after the whole white point",
       kAdditive,
       CurveKind::Srgb,
       {{Field::Edit10, "x"}, {Field::Edit7, ""}},
       twoColours,
       "'''' は整数ではありません",
       kNothingShown},
      {"gammas read before the points",
       kAdditive,
       CurveKind::Measured,
       {{Field::Edit5, "bad"}, {Field::Edit22, "2.1.2"}},
       twoColours,
       "'2.1.2' は浮動小数点数ではありません",
       kNothingShown},
      {"gamma field read before the white point",
       kMultiplicative,
       CurveKind::Measured,
       {{Field::Edit22, "two"}, {Field::Edit14, "bad"}},
       {{5, 0, 0}, {200, 200, 200}},
       "'two' は浮動小数点数ではありません",
       kNothingShown},
      {"gamma beyond the double range",
       kAdditive,
       CurveKind::Measured,
       {{Field::Edit23, "1e400"}},
       twoColours,
       "浮動小数点数のオーバーフロー",
       kNothingShown},
      {"maximum luminance 0: the span is 0 ÷ 0",
       kAdditive,
       CurveKind::Measured,
       {{Field::Edit25, "0"}},
       twoColours,
       kInvalidOp,
       kNothingShown},
      {"maximum luminance 0: the proportion is 0 ÷ 0",
       kMultiplicative,
       CurveKind::Measured,
       {{Field::Edit25, "0"}},
       {{5, 0, 0}, {200, 200, 200}},
       kInvalidOp,
       kNothingShown},
      {"negative white point under a fractional gamma",
       kAdditive,
       CurveKind::Measured,
       {{Field::Edit5, "-1"}},
       twoColours,
       kInvalidOp,
       kNothingShown},
      {"negative white point under a fractional gamma",
       kMultiplicative,
       CurveKind::Measured,
       {{Field::Edit16, "-5"}},
       {{5, 0, 0}, {200, 200, 200}},
       kInvalidOp,
       kNothingShown},
      {"gamma 0 for R: toValue divides by it after T is shown",
       kAdditive,
       CurveKind::Measured,
       {{Field::Edit21, "0"}},
       twoColours,
       kZeroDivide,
       {"100", {"?", "?", "?"}, kBlankSwatch}},
      {"gamma 0 for B: R and G written first",
       kAdditive,
       CurveKind::Measured,
       {{Field::Edit23, "0"}},
       twoColours,
       kZeroDivide,
       {"100", {"0", "0", "?"}, kBlankSwatch}},
      {"gamma 0 for G: R written first",
       kMultiplicative,
       CurveKind::Measured,
       {{Field::Edit22, "0"}},
       {{5, 0, 0}, {200, 200, 200}},
       kZeroDivide,
       {"100", {"255", "?", "?"}, kBlankSwatch}},
      {"white R 0, a pixel's R above 0: the pixel divides by 0",
       kMultiplicative,
       CurveKind::Srgb,
       {{Field::Edit14, "0"}},
       {{5, 0, 0}, {200, 200, 200}},
       kZeroDivide,
       finished("0", {"0", "255", "255"})},
      {"white R 0, a pixel's R above 0: the pixel divides by 0",
       kMultiplicative,
       CurveKind::Measured,
       {{Field::Edit14, "0"}},
       {{5, 0, 0}, {200, 200, 200}},
       kZeroDivide,
       finished("0", {"0", "255", "255"})},
      {"white R 0, the first pixel's R 0: 0 ÷ 0",
       kMultiplicative,
       CurveKind::Srgb,
       {{Field::Edit14, "0"}},
       {{0, 9, 9}, {200, 200, 200}},
       kInvalidOp,
       finished("0", {"0", "255", "255"})},
      {"white R negative: T shown negative, then a pixel divides by 0",
       kMultiplicative,
       CurveKind::Srgb,
       {{Field::Edit14, "-100"}},
       {{5, 0, 0}, {200, 200, 200}},
       kZeroDivide,
       finished("-3", {"0", "255", "255"})},
  };
  for (const FailureCase& c : cases) {
    const Picture input = stripFrom(c.picture);
    for (PixelPath path : kBothPaths) {
      const std::string name = caseName(c.panel, c.name, c.curve, path);
      EngineFixture window(input);
      for (const auto& [field, text] : c.typed) window.set(field, text);
      EXPECT_EQ(window.press(inversionPress(c.panel.inversion, c.curve, path)), c.message) << name;
      EXPECT_EQ(shownIn(window, c.panel), c.shown) << name;
      EXPECT_EQ(shownIn(window, otherPanel(c.panel)), kNothingShown) << name;
      EXPECT_EQ(window.displayed(), input) << name;
      EXPECT_EQ(window.work(), input) << name;
    }
  }
}

}  // namespace
}  // namespace unveil
