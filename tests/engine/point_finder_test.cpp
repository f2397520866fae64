/*
 * Presses the point finder in an engine window on a known picture and compares the numbers it
 * leaves in the text fields with the highest and lowest value of each channel. Expected numbers
 * come from hand-written tables, from a plain loop over random pixels, or from an inversion whose
 * results are known. White and black are taken channel by channel, so a found point need not be
 * the colour of a single pixel. Each panel is tested in a window of its own, because a press
 * overwrites the fields that a later press would read.
 */
#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "sample_picture.h"
#include "test_random.h"

namespace unveil {
namespace {

using namespace unveil::testing;

struct PointCase {
  const char* name;
  Picture picture;
  const char* white[3];
  const char* black[3];
};

// Every pixel has the same colour, so the highest and lowest value coincide in each channel and
// white must equal black.
Picture oneColour(std::int32_t width, std::int32_t height, Channels color) {
  Picture picture = Picture::directColour(width, height);
  for (std::int32_t x = 0; x < width; ++x) {
    for (std::int32_t y = 0; y < height; ++y)
      picture.writePixel(x, y, packColor(color.R, color.G, color.B));
  }
  return picture;
}

Picture greyRamp() {
  std::vector<PackedColor> palette;
  // The 52 greys are the multiples of 5 from 0 to 255. The values written below, 40, 90 and 200,
  // are all among them, so the expected extremes are exact.
  for (std::int32_t grey = 0; grey < 256; grey += 5) palette.push_back(packColor(grey, grey, grey));
  Picture picture = Picture::greyPalette(3, 2, palette);
  picture.writePixel(0, 0, packColor(40, 40, 40));
  picture.writePixel(2, 1, packColor(200, 200, 200));
  picture.writePixel(1, 1, packColor(90, 90, 90));
  picture.writePixel(2, 0, packColor(90, 90, 90));
  picture.writePixel(0, 1, packColor(90, 90, 90));
  picture.writePixel(1, 0, packColor(90, 90, 90));
  return picture;
}

TEST(PointFinder, PerChannelExtremes) {
  // In the strip case the highest values are 255, 0, 255, though no pixel is magenta: red comes
  // from the outer pixels and blue from the middle one.
  const PointCase cases[] = {
      {"one colour", oneColour(3, 2, {17, 128, 240}), {"17", "128", "240"}, {"17", "128", "240"}},
      {"extremes per channel",
       stripOf({{255, 0, 0}, {0, 0, 255}, {255, 0, 0}}),
       {"255", "0", "255"},
       {"0", "0", "0"}},
      {"grey palette", greyRamp(), {"200", "200", "200"}, {"40", "40", "40"}},
      {"the sample picture", samplePicture(), {"181", "128", "193"}, {"5", "72", "179"}},
  };
  for (const PointCase& c : cases) {
    // Each panel's rows by the window's numbers: its own, then the other's.
    const struct {
      // Held by reference, so the panel constants must outlive the table. The four fields are the
      // first of three consecutive ones, for R, G and B.
      const InversionPanel& panel;
      Field white;
      Field black;
      Field otherWhite;
      Field otherBlack;
    } panels[] = {
        {kAdditivePanel, Field::Edit5, Field::Edit10, Field::Edit14, Field::Edit17},
        {kMultiplicativePanel, Field::Edit14, Field::Edit17, Field::Edit5, Field::Edit10},
    };
    for (const auto& panel : panels) {
      EngineFixture window(c.picture);
      // Whatever was typed is overwritten without being read.
      window.set(panel.white, "not a number");
      ASSERT_EQ(window.press(finder(panel.panel)), "") << c.name;
      for (int channel = 0; channel < 3; ++channel) {
        EXPECT_EQ(window.text(static_cast<Field>(static_cast<int>(panel.white) + channel)),
                  c.white[channel])
            << c.name;
        EXPECT_EQ(window.text(static_cast<Field>(static_cast<int>(panel.black) + channel)),
                  c.black[channel])
            << c.name;
      }
      // The other panel's fields stay as they were.
      const PlainTextFields initial;
      for (int channel = 0; channel < 3; ++channel) {
        const Field otherWhiteField =
            static_cast<Field>(static_cast<int>(panel.otherWhite) + channel);
        const Field otherBlackField =
            static_cast<Field>(static_cast<int>(panel.otherBlack) + channel);
        EXPECT_EQ(window.text(otherWhiteField), initial.text(otherWhiteField)) << c.name;
        EXPECT_EQ(window.text(otherBlackField), initial.text(otherBlackField)) << c.name;
      }
      // Finding points only measures; the picture on display must come through the press
      // unchanged.
      EXPECT_EQ(window.displayed(), c.picture) << c.name;
    }
  }
}

// Against a plain loop over readPixel, on pictures of many widths so that
// every position of an extreme within a row is met.
TEST(PointFinder, MatchesAPlainScanOnRandomPictures) {
  TestRandom random(7);
  const auto next = [&random]() { return random.below(256); };
  for (std::int32_t width = 1; width <= 70; width += 3) {
    // The height follows the width through 2, 1, 4, 3 rows and then repeats, so single rows and
    // several rows both occur.
    Picture picture = Picture::directColour(width, 1 + width % 4);
    for (std::int32_t x = 0; x < width; ++x) {
      for (std::int32_t y = 0; y < picture.height(); ++y) {
        // A narrow middle range with rare extremes.
        const auto channel = [&]() { return next() < 8 ? next() : 100 + next() % 50; };
        // The order in which the three arguments draw their numbers is unspecified, which does no
        // harm: the reference below reads the finished picture, not the draws.
        picture.writePixel(x, y, packColor(channel(), channel(), channel()));
      }
    }
    // Each start is the opposite end of the range, so the first pixel replaces it or equals it.
    std::int32_t white[3] = {0, 0, 0};
    std::int32_t black[3] = {255, 255, 255};
    for (std::int32_t x = 0; x < width; ++x) {
      for (std::int32_t y = 0; y < picture.height(); ++y) {
        const Channels c = pixelAt(picture, x, y);
        const std::int32_t values[3] = {c.R, c.G, c.B};
        for (int channel = 0; channel < 3; ++channel) {
          white[channel] = std::max(white[channel], values[channel]);
          black[channel] = std::min(black[channel], values[channel]);
        }
      }
    }
    EngineFixture window(picture);
    ASSERT_EQ(window.press(finder(kAdditivePanel)), "");
    for (int channel = 0; channel < 3; ++channel) {
      // The cast relies on the fields' enum values matching their numbers, Edit5 being 5.
      EXPECT_EQ(window.text(static_cast<Field>(5 + channel)), std::to_string(white[channel]))
          << "width " << width;
      EXPECT_EQ(window.text(static_cast<Field>(10 + channel)), std::to_string(black[channel]))
          << "width " << width;
    }
  }
}

TEST(PointFinder, MeasuresTheDisplayedResultOfAnInversion) {
  EngineFixture window(stripOf({{100, 100, 100}, {50, 120, 200}}));
  // These fields feed the inversion and later receive the found white, so the inversion has to be
  // pressed first.
  window.setTriple(Field::Edit14, "200", "180", "150");
  ASSERT_EQ(window.press(multiplicative(CurveKind::Srgb)), "");
  ASSERT_EQ(window.press(finder(kMultiplicativePanel)), "");
  // (129, 144, 173) and (66, 172, 255)
  EXPECT_EQ(window.text(Field::Edit14), "129");
  // Green's maximum comes from the second pixel, red's from the first.
  EXPECT_EQ(window.text(Field::Edit15), "172");
  EXPECT_EQ(window.text(Field::Edit16), "255");
  EXPECT_EQ(window.text(Field::Edit17), "66");
  EXPECT_EQ(window.text(Field::Edit18), "144");
  EXPECT_EQ(window.text(Field::Edit19), "173");
}

}  // namespace
}  // namespace unveil
