// The automatic rule against what a photograph holds: a ground with a light
// and a dark square (the scene's white and black under the layer), and what
// must not move the points found on it: clipped specks, a JPEG's ringing
// beside an edge, a layer's white at the maximum in one channel. A picture
// whose every block holds a clipped sample still gives points.

#include "point_rule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

#include "band_rows.h"

namespace unveil {
namespace {

using namespace unveil::testing;
using Colour = std::array<std::int32_t, 3>;

// An RGB picture at 8 or 16 bits, measured in bands of five rows.
struct Scene {
  std::int32_t width;
  std::int32_t height;
  BandLayout layout;
  std::vector<std::uint16_t> samples;

  Scene(std::int32_t w, std::int32_t h, std::int32_t bits, Colour ground)
      : width(w), height(h), layout{3, false, bits, {}} {
    for (std::int32_t pixel = 0; pixel < w * h; ++pixel) {
      for (const std::int32_t value : ground) samples.push_back(static_cast<std::uint16_t>(value));
    }
  }
  void paint(std::int32_t left, std::int32_t top, std::int32_t side, Colour colour) {
    for (std::int32_t y = top; y < top + side; ++y) {
      for (std::int32_t x = left; x < left + side; ++x) {
        for (int channel = 0; channel < 3; ++channel)
          sample(x, y, channel) = static_cast<std::uint16_t>(colour[channel]);
      }
    }
  }
  // As a lossy codec rings beside an edge: each pair of pixels along a row
  // pushed apart by amount in every channel, which leaves every block mean.
  void ring(std::int32_t left, std::int32_t top, std::int32_t side, std::int32_t amount) {
    for (std::int32_t y = top; y < top + side; ++y) {
      for (std::int32_t x = left; x < left + side; ++x) {
        const std::int32_t push = (x - left) % 2 == 0 ? amount : -amount;
        for (int channel = 0; channel < 3; ++channel)
          sample(x, y, channel) = static_cast<std::uint16_t>(sample(x, y, channel) + push);
      }
    }
  }
  std::uint16_t& sample(std::int32_t x, std::int32_t y, int channel) {
    return samples[(static_cast<std::size_t>(y) * width + x) * 3 + channel];
  }
  FoundPoints measured(const PointRule& rule) const {
    const std::vector<std::uint8_t> rows = rowsOfSamples(samples, layout);
    RuleMeasure measure(rule, layout.maximum());
    constexpr std::int32_t kBandRows = 5;
    for (std::int32_t y = 0; y < height; y += kBandRows) {
      measure.include(BandView{layout, rows.data() + layout.rowBytes(width) * y, width,
                               std::min(kBandRows, height - y)});
    }
    return measure.points();
  }
};

constexpr Colour kGround{120, 130, 140};
constexpr Colour kLight{230, 220, 210};
constexpr Colour kDark{25, 30, 35};
constexpr Colour kWhite{255, 255, 255};
constexpr Colour kBlack{0, 0, 0};

// The picture: 96 × 64, the light square on the 4-pixel grid, the
// dark one on the 16-pixel grid.
Scene squares(std::int32_t bits = 8, Colour ground = kGround, Colour light = kLight,
              Colour dark = kDark) {
  Scene scene(96, 64, bits, ground);
  scene.paint(20, 12, 16, light);
  scene.paint(48, 32, 16, dark);
  return scene;
}

void clippedSpecks(Scene& scene) {
  const std::int32_t maximum = scene.layout.maximum();
  scene.paint(5, 5, 3, {maximum, maximum, maximum});
  scene.paint(70, 50, 3, {0, 0, 0});
  scene.paint(84, 9, 1, {maximum, maximum, maximum});
  scene.paint(3, 60, 1, {0, 0, 0});
}

// As a JPEG decodes a clipped speck: the codec spreads its colour, so that
// it is clipped in some channels only.
void smearedSpecks(Scene& scene) {
  scene.paint(5, 5, 3, {255, 250, 243});
  scene.paint(70, 50, 3, {0, 12, 40});
}

// Three pixels wide, as a scan's or a lens's black frame.
Scene blackBorder(Scene scene) {
  for (std::int32_t y = 0; y < scene.height; ++y) {
    for (std::int32_t x = 0; x < scene.width; ++x) {
      const bool frame = std::min({x, y, scene.width - 1 - x, scene.height - 1 - y}) < 3;
      if (frame) scene.paint(x, y, 1, kBlack);
    }
  }
  return scene;
}

constexpr std::int32_t kJpeg = 8;
constexpr std::int32_t kLossless = 1;

TEST(AutomaticPointRule, FindsTheScenesWhiteAndBlackPastWhatWouldFoolIt) {
  struct Case {
    const char* name;
    std::int32_t lossyBlockSize;
    std::function<Scene()> scene;
    Colour white, black;
  };
  const Case cases[] = {
      {"JPEG: clipped specks at 0 and at the maximum", kJpeg,
       [] {
         Scene scene = squares();
         clippedSpecks(scene);
         smearedSpecks(scene);
         return scene;
       },
       kLight, kDark},
      {"JPEG: a black border", kJpeg, [] { return blackBorder(squares()); }, kLight, kDark},
      {"lossless: a black border", kLossless, [] { return blackBorder(squares()); }, kLight, kDark},
      {"JPEG: ringing beside the squares' edges", kJpeg,
       [] {
         Scene scene = squares();
         scene.ring(20, 12, 16, 12);
         scene.ring(48, 32, 16, 12);
         return scene;
       },
       kLight, kDark},
      {"lossless: 96 x 64 with one pixel at 255 and one at 0", kLossless,
       [] {
         Scene scene(96, 64, 8, kGround);
         scene.paint(3, 60, 1, kWhite);
         scene.paint(60, 3, 1, kBlack);
         return scene;
       },
       kGround, kGround},
      {"lossless: clipped specks", kLossless,
       [] {
         Scene scene = squares();
         clippedSpecks(scene);
         return scene;
       },
       kLight, kDark},
      {"lossless: a white at the maximum in one channel is the layer's",
       kLossless,
       [] {
         Scene scene = squares(8, kGround, {255, 220, 210}, {0, 30, 35});
         clippedSpecks(scene);
         return scene;
       },
       {255, 220, 210},
       {0, 30, 35}},
      {"16-bit lossless: specks at 0 and 65535, points to the last bit",
       kLossless,
       [] {
         Scene scene =
             squares(16, {30841, 33411, 35981}, {59113, 56547, 53971}, {6427, 7711, 8999});
         clippedSpecks(scene);
         return scene;
       },
       {59113, 56547, 53971},
       {6427, 7711, 8999}},
      // Every block's red mean is 3/4 of its colour's, halves rounded up.
      {"JPEG: every block holds a clipped sample: all blocks count",
       kJpeg,
       [] {
         Scene scene = squares();
         for (std::int32_t x = 0; x < scene.width; x += 4) {
           for (std::int32_t y = 0; y < scene.height; ++y) scene.sample(x, y, 0) = 0;
         }
         return scene;
       },
       {173, 220, 210},
       {19, 30, 35}},
      {"lossless: every block holds a clipped pixel: all pixels count", kLossless,
       [] {
         Scene scene = squares();
         for (std::int32_t x = 0; x < scene.width; x += 4) {
           for (std::int32_t y = 0; y < scene.height; ++y) scene.paint(x, y, 1, kBlack);
         }
         return scene;
       },
       kLight, kBlack},
  };
  for (const Case& c : cases) {
    const FoundPoints points = c.scene().measured(automaticPointRule(c.lossyBlockSize));
    EXPECT_EQ(points.white, c.white) << c.name;
    EXPECT_EQ(points.black, c.black) << c.name;
  }
}

// The fixtures' point: the pixels' own extremes are what the rule must not
// take.
TEST(AutomaticPointRule, TheFixturesFoolThePixelsExtremes) {
  Scene specks = squares();
  clippedSpecks(specks);
  EXPECT_EQ(specks.measured(PointRule{}).white, kWhite);
  EXPECT_EQ(specks.measured(PointRule{}).black, kBlack);
  Scene ringing = squares();
  ringing.ring(20, 12, 16, 12);
  EXPECT_EQ(ringing.measured(PointRule{}).white, (Colour{242, 232, 222}));
}

TEST(AutomaticPointRule, ReportsWhatItMeasures) {
  EXPECT_EQ(measuredFrom(automaticPointRule(kJpeg)),
            "unclipped 4x4 (white) and 16x16 (black) block means");
  EXPECT_EQ(measuredFrom(automaticPointRule(kLossless)), "pixels of unclipped 4x4 blocks");
  EXPECT_EQ(measuredFrom(PointRule{}), "pixels");
}

}  // namespace
}  // namespace unveil
