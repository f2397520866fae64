#include <gtest/gtest.h>

#include <cmath>

#include "engine_fixture.h"

namespace unveil {
namespace {

using namespace unveil::testing;

TEST(AdditiveInversion, RegionalSeparatorComma) {
  EngineFixture window(stripOf({{10, 20, 30}}));
  // Not `= ","`: GCC 12 inlines that into a false -Wrestrict warning here.
  window.context.decimalSeparator.assign(1, ',');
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
