#include <gtest/gtest.h>

#include <cmath>

#include "engine_fixture.h"

namespace unveil {
namespace {

using namespace unveil::testing;

// Every channel value in each channel: pixel x is (x, 255 − x, (x × 7) mod 256).
Picture everyValue() {
  Picture picture = Picture::directColour(256, 1);
  for (std::int32_t x = 0; x < 256; ++x)
    picture.writePixel(x, 0, packColor(x, 255 - x, (x * 7) % 256));
  return picture;
}

TEST(AdditiveInversion, InitialFieldsLeaveEveryPixelAsItWas) {
  for (CurveKind curve : {CurveKind::Srgb, CurveKind::Measured}) {
    EngineFixture window(everyValue());
    ASSERT_EQ(window.press(additive(curve)), "");
    EXPECT_EQ(window.text(Field::Edit4), "100");
    EXPECT_EQ(window.text(Field::Edit1), "0");
    EXPECT_EQ(window.text(Field::Edit2), "0");
    EXPECT_EQ(window.text(Field::Edit3), "0");
    EXPECT_EQ(window.swatches.fillColor(Swatch::Shape1), 0u);
    EXPECT_EQ(window.displayed(), everyValue());
    EXPECT_EQ(window.work(), everyValue());
  }
}

struct PixelCase {
  Channels in;
  Channels out;
};

struct EstimateCase {
  const char* name;
  CurveKind curve;
  const char* white[3];
  const char* black[3];
  const char* transparency;
  const char* colour[3];
  std::vector<PixelCase> pixels;
};

TEST(AdditiveInversion, EstimatesAndPixels) {
  const EstimateCase cases[] = {
      {"worked example, sRGB",
       CurveKind::Srgb,
       {"230", "220", "200"},
       {"40", "50", "60"},
       "77",
       {"86", "104", "123"},
       {{{128, 128, 128}, {138, 134, 130}},
        {{200, 150, 100}, {221, 161, 92}},
        {{230, 220, 200}, {255, 242, 217}},
        {{40, 50, 60}, {0, 0, 0}},
        {{20, 20, 20}, {0, 0, 0}}}},
      {"worked example, measured",
       CurveKind::Measured,
       {"230", "220", "200"},
       {"40", "50", "60"},
       "79",
       {"86", "104", "132"},
       {{{128, 128, 128}, {137, 134, 127}},
        {{200, 150, 100}, {221, 160, 90}},
        {{230, 220, 200}, {255, 241, 215}},
        {{40, 50, 60}, {0, 0, 0}},
        {{20, 20, 20}, {0, 0, 0}}}},
      {"white equals black: two levels, sRGB",
       CurveKind::Srgb,
       {"128", "128", "128"},
       {"128", "128", "128"},
       "0",
       {"128", "128", "128"},
       {{{129, 128, 255}, {255, 0, 255}}, {{0, 127, 200}, {0, 0, 255}}}},
      {"white equals black: two levels, measured",
       CurveKind::Measured,
       {"128", "128", "128"},
       {"128", "128", "128"},
       "0",
       {"128", "128", "128"},
       {{{129, 128, 255}, {255, 0, 255}}, {{0, 127, 200}, {0, 0, 255}}}},
      {"black above white",
       CurveKind::Srgb,
       {"0", "0", "0"},
       {"255", "255", "255"},
       "0",
       {"255", "255", "255"},
       {{{255, 255, 255}, {0, 0, 0}}, {{10, 128, 240}, {0, 0, 0}}}},
      {"white above 255: shown uncapped, sRGB",
       CurveKind::Srgb,
       {"300", "300", "300"},
       {"0", "0", "0"},
       "145",
       {"0", "0", "0"},
       {{{255, 128, 0}, {255, 128, 0}}}},
      {"white above 255: shown uncapped, measured",
       CurveKind::Measured,
       {"300", "300", "300"},
       {"0", "0", "0"},
       "141",
       {"0", "0", "0"},
       {{{255, 128, 0}, {255, 128, 0}}}},
      {"hexadecimal and padded fields",
       CurveKind::Srgb,
       {"$E6", " 220", "0xC8"},
       {"040", "+50", "x3C"},
       "77",
       {"86", "104", "123"},
       {{{128, 128, 128}, {138, 134, 130}}}},
  };
  for (const EstimateCase& c : cases) {
    Picture input = Picture::directColour(static_cast<std::int32_t>(c.pixels.size()), 1);
    for (std::size_t x = 0; x < c.pixels.size(); ++x) {
      input.writePixel(static_cast<std::int32_t>(x), 0,
                       packColor(c.pixels[x].in.R, c.pixels[x].in.G, c.pixels[x].in.B));
    }
    EngineFixture window(input);
    window.setTriple(Field::Edit5, c.white[0], c.white[1], c.white[2]);
    window.setTriple(Field::Edit10, c.black[0], c.black[1], c.black[2]);
    ASSERT_EQ(window.press(additive(c.curve)), "") << c.name;
    EXPECT_EQ(window.text(Field::Edit4), c.transparency) << c.name;
    EXPECT_EQ(window.text(Field::Edit1), c.colour[0]) << c.name;
    EXPECT_EQ(window.text(Field::Edit2), c.colour[1]) << c.name;
    EXPECT_EQ(window.text(Field::Edit3), c.colour[2]) << c.name;
    EXPECT_EQ(window.swatches.fillColor(Swatch::Shape1),
              packColor(std::stoi(c.colour[0]), std::stoi(c.colour[1]), std::stoi(c.colour[2])))
        << c.name;
    for (std::size_t x = 0; x < c.pixels.size(); ++x) {
      const Channels result = pixelAt(window.displayed(), static_cast<std::int32_t>(x));
      EXPECT_TRUE(result == c.pixels[x].out)
          << c.name << ": " << show(c.pixels[x].in) << " gave " << show(result) << ", expected "
          << show(c.pixels[x].out);
    }
    EXPECT_EQ(window.work(), window.displayed()) << c.name;
    EXPECT_EQ(window.pictures.picture(Slot::Image2), input) << c.name;
  }
}

TEST(AdditiveInversion, PressesCompound) {
  EngineFixture window(stripOf({{128, 128, 128}, {200, 150, 100}}));
  window.setTriple(Field::Edit5, "230", "220", "200");
  window.setTriple(Field::Edit10, "40", "50", "60");
  ASSERT_EQ(window.press(additive(CurveKind::Srgb)), "");
  const Picture once = window.displayed();
  ASSERT_EQ(window.press(additive(CurveKind::Srgb)), "");

  EngineFixture fromOnce(once);
  fromOnce.setTriple(Field::Edit5, "230", "220", "200");
  fromOnce.setTriple(Field::Edit10, "40", "50", "60");
  ASSERT_EQ(fromOnce.press(additive(CurveKind::Srgb)), "");
  EXPECT_EQ(window.displayed(), fromOnce.displayed());
  EXPECT_NE(window.displayed(), once);
}

// What a failing press has written: the fields and swatch it changed.
struct FailureCase {
  const char* name;
  CurveKind curve;
  std::vector<std::pair<Field, const char*>> typed;
  const char* message;
  const char* transparency;  // Edit4 afterwards
  const char* colour[3];     // Edit1-Edit3 afterwards
};

TEST(AdditiveInversion, FailuresLeaveWhatWasWrittenBefore) {
  const FailureCase cases[] = {
      {"white point not an integer",
       CurveKind::Srgb,
       {{Field::Edit6, "12.5"}},
       "''12.5'' は整数ではありません",
       "?",
       {"?", "?", "?"}},
      {"black point read after the whole white point",
       CurveKind::Srgb,
       {{Field::Edit10, "x"}, {Field::Edit7, ""}},
       "'''' は整数ではありません",
       "?",
       {"?", "?", "?"}},
      {"gammas are read before the points",
       CurveKind::Measured,
       {{Field::Edit5, "bad"}, {Field::Edit22, "2.1.2"}},
       "'2.1.2' は浮動小数点数ではありません",
       "?",
       {"?", "?", "?"}},
      {"gamma beyond the double range",
       CurveKind::Measured,
       {{Field::Edit23, "1e400"}},
       "浮動小数点数のオーバーフロー",
       "?",
       {"?", "?", "?"}},
      {"maximum luminance 0: the span is 0 ÷ 0",
       CurveKind::Measured,
       {{Field::Edit25, "0"}},
       kInvalidOp,
       "?",
       {"?", "?", "?"}},
      {"negative white point under a fractional gamma",
       CurveKind::Measured,
       {{Field::Edit5, "-1"}},
       kInvalidOp,
       "?",
       {"?", "?", "?"}},
      {"gamma 0 for R: toValue divides by it",
       CurveKind::Measured,
       {{Field::Edit21, "0"}},
       kZeroDivide,
       "100",
       {"?", "?", "?"}},
      {"gamma 0 for B: R and G written first",
       CurveKind::Measured,
       {{Field::Edit23, "0"}},
       kZeroDivide,
       "100",
       {"0", "0", "?"}},
  };
  const Picture input = stripOf({{10, 20, 30}, {200, 100, 50}});
  for (const FailureCase& c : cases) {
    EngineFixture window(input);
    for (const auto& [field, text] : c.typed) window.set(field, text);
    EXPECT_EQ(window.press(additive(c.curve)), c.message) << c.name;
    EXPECT_EQ(window.text(Field::Edit4), c.transparency) << c.name;
    EXPECT_EQ(window.text(Field::Edit1), c.colour[0]) << c.name;
    EXPECT_EQ(window.text(Field::Edit2), c.colour[1]) << c.name;
    EXPECT_EQ(window.text(Field::Edit3), c.colour[2]) << c.name;
    EXPECT_EQ(window.swatches.fillColor(Swatch::Shape1), 0xFFFFFFu) << c.name;
    EXPECT_EQ(window.displayed(), input) << c.name;
    EXPECT_EQ(window.work(), input) << c.name;
  }
}

TEST(AdditiveInversion, RegionalSeparatorComma) {
  EngineFixture window(stripOf({{10, 20, 30}}));
  window.context.decimalSeparator = ",";
  EXPECT_EQ(window.press(additive(CurveKind::Measured)), "'2.02334' は浮動小数点数ではありません");
  EXPECT_EQ(window.text(Field::Edit4), "?");

  window.setTriple(Field::Edit21, "2,02334", "2,126775", "1,970057");
  window.setTriple(Field::Edit24, "61,3", "147,26", "11,52");
  window.setTriple(Field::Edit5, "230", "220", "200");
  window.setTriple(Field::Edit10, "40", "50", "60");
  EXPECT_EQ(window.press(additive(CurveKind::Measured)), "");
  EXPECT_EQ(window.text(Field::Edit4), "79");
  EXPECT_EQ(window.text(Field::Edit3), "132");
}

// The three measured curves differ, so a grey's result is not grey; written
// into a grey palette picture it becomes the palette grey nearest the mean of
// the colour result.
TEST(AdditiveInversion, GreyPalettePicturesStayGrey) {
  std::vector<PackedColor> palette;
  for (std::int32_t grey = 0; grey < 256; grey += 17)
    palette.push_back(packColor(grey, grey, grey));
  Picture grey = Picture::greyPalette(16, 1, palette);
  Picture colour = Picture::directColour(16, 1);
  for (std::int32_t x = 0; x < 16; ++x) {
    grey.writePixel(x, 0, palette[static_cast<std::size_t>(x)]);
    colour.writePixel(x, 0, palette[static_cast<std::size_t>(x)]);
  }
  EngineFixture colourWindow(colour);
  colourWindow.setTriple(Field::Edit5, "230", "220", "200");
  colourWindow.setTriple(Field::Edit10, "40", "50", "60");
  ASSERT_EQ(colourWindow.press(additive(CurveKind::Measured)), "");
  for (PixelPath path : {PixelPath::Tables, PixelPath::Reference}) {
    EngineFixture window(grey);
    window.setTriple(Field::Edit5, "230", "220", "200");
    window.setTriple(Field::Edit10, "40", "50", "60");
    ASSERT_EQ(window.press(additive(CurveKind::Measured, path)), "");
    const Picture& result = window.displayed();
    ASSERT_EQ(result.kind(), PictureKind::GreyPalette);
    EXPECT_EQ(result.palette(), palette);
    bool someColourNotGrey = false;
    for (std::int32_t x = 0; x < 16; ++x) {
      const Channels c = pixelAt(colourWindow.displayed(), x);
      someColourNotGrey |= c.R != c.G || c.G != c.B;
      const double mean = (c.R + c.G + c.B) / 3.0;
      const std::int32_t nearest = static_cast<std::int32_t>(std::lround(mean / 17.0)) * 17;
      EXPECT_TRUE(pixelAt(result, x) == (Channels{nearest, nearest, nearest}))
          << show(c) << " gave " << show(pixelAt(result, x));
    }
    EXPECT_TRUE(someColourNotGrey);
  }
}

// White equal to black makes T tiny; a gamma of 0.01 then sends every R
// above the black point beyond the 64-bit range when rounded, while R at or
// below it gives 0. The picture's first such pixel, in column order, is
// (2, 1).
TEST(AdditiveInversion, FailureInsideThePixelLoopLeavesAPartlyWrittenWorkPicture) {
  Picture input = Picture::directColour(4, 3);
  for (std::int32_t x = 0; x < 4; ++x) {
    for (std::int32_t y = 0; y < 3; ++y) input.writePixel(x, y, packColor(100, 50 + x, 30 + y));
  }
  input.writePixel(2, 1, packColor(200, 60, 60));
  input.writePixel(3, 0, packColor(220, 60, 60));
  for (PixelPath path : {PixelPath::Tables, PixelPath::Reference}) {
    EngineFixture window(input);
    window.setTriple(Field::Edit5, "128", "128", "128");
    window.setTriple(Field::Edit10, "128", "128", "128");
    window.set(Field::Edit21, "0.01");
    EXPECT_EQ(window.press(additive(CurveKind::Measured, path)), kInvalidOp);
    EXPECT_EQ(window.text(Field::Edit4), "0");
    EXPECT_EQ(window.text(Field::Edit1), "128");
    EXPECT_EQ(window.swatches.fillColor(Swatch::Shape1), packColor(128, 128, 128));
    EXPECT_EQ(window.displayed(), input);
    for (std::int32_t x = 0; x < 4; ++x) {
      for (std::int32_t y = 0; y < 3; ++y) {
        const bool written = x < 2 || (x == 2 && y < 1);
        const Channels expected = written ? Channels{0, 0, 0} : pixelAt(input, x, y);
        EXPECT_TRUE(pixelAt(window.work(), x, y) == expected)
            << "pixel " << x << ", " << y << " is " << show(pixelAt(window.work(), x, y));
      }
    }
    // The finder then shows and measures the partly written work picture.
    ASSERT_EQ(window.press(finder(kAdditivePanel)), "");
    EXPECT_EQ(window.displayed(), window.work());
    EXPECT_EQ(window.text(Field::Edit5), "220");
    EXPECT_EQ(window.text(Field::Edit10), "0");
  }
}

}  // namespace
}  // namespace unveil
