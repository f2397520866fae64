// Presses as a lookup against the presses themselves on whole pictures.

#include "press_mapping.h"

#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "test_random.h"

namespace unveil {
namespace {

using namespace unveil::testing;

// The same kind and seed give the same picture on each run. The palette has 24 greys, 0 to 253 in
// steps of 11; the random colours are written through writePixel for both kinds, so a palette
// picture settles on its own entries.
Picture randomPicture(PictureKind kind, std::uint32_t seed) {
  TestRandom random(seed);
  const auto next = [&random]() { return random.below(256); };
  std::vector<PackedColor> palette;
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

// The window recomputes its whole picture at each press, while the mapping only composes tables
// and touches the pixels once, at the end. Both must agree after one, two or three presses.
TEST(PressMapping, ComposedPressesEqualPressesOnTheWholePicture) {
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
    // Both inversions' fields are filled, so that one setup serves every row of the table.
    window.setTriple(Field::Edit5, "220", "200", "250");
    window.setTriple(Field::Edit10, "30", "12", "60");
    window.setTriple(Field::Edit14, "220", "200", "250");
    PressMapping mapping(input.kind(), input.palette());
    for (int press = 0; press < c.presses; ++press) {
      // Estimated before the press, so that the mapping is built from the fields as this press
      // finds them. Presses do not commute, so the mapping must take them in the window's order.
      const Estimate estimate = estimateFromFields(window, c.inversion, c.curve);
      ASSERT_TRUE(mapping.thenPress(ChannelTables::build(*estimate.formulas))) << c.name;
      ASSERT_EQ(window.press(inversionPress(c.inversion, c.curve)), "") << c.name;
    }
    // Copying the input gives the result the same kind, size and palette, so the comparison comes
    // down to the pixels.
    Picture mapped = input;
    for (std::int32_t y = 0; y < input.height(); ++y) {
      // The count is in pixels, not bytes.
      mapping.mapPixels(input.row(y), mapped.row(y), static_cast<std::size_t>(input.width()));
    }
    EXPECT_EQ(mapped, window.displayed()) << c.name;
  }
}

TEST(PressMapping, RefusesAPressWhoseTablesFail) {
  EngineFixture window;
  window.set(Field::Edit14, "0");  // T is 0 and the R divisor with it
  PressMapping mapping(PictureKind::DirectColour, {});
  const Estimate estimate = estimateFromFields(window, kMultiplicativeInversion, CurveKind::Srgb);
  EXPECT_FALSE(mapping.thenPress(ChannelTables::build(*estimate.formulas)));
  std::uint8_t pixel[3] = {1, 2, 3};
  // The refused press was the only one, so the mapping must still be the identity. Input and
  // output are the same buffer here.
  mapping.mapPixels(pixel, pixel, 1);
  EXPECT_EQ(pixel[0], 1);
  EXPECT_EQ(pixel[2], 3);
}

}  // namespace
}  // namespace unveil
