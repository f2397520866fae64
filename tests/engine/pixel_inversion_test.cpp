// The table path against the pixel-by-pixel reference: identical pictures,
// identical failures, identical partly written work pictures, on random
// fields and pictures.

#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "test_random.h"

namespace unveil {
namespace {

using namespace unveil::testing;

struct Outcome {
  std::string message;
  std::vector<std::string> texts;
  PackedColor shape1;
  PackedColor shape2;
  Picture displayed;
  Picture work;
};

bool operator==(const Outcome& a, const Outcome& b) {
  return a.message == b.message && a.texts == b.texts && a.shape1 == b.shape1 &&
         a.shape2 == b.shape2 && a.displayed == b.displayed && a.work == b.work;
}

Outcome pressOnce(const Picture& input, const std::vector<std::pair<Field, std::string>>& typed,
                  bool isAdditive, CurveKind curve, PixelPath path) {
  EngineFixture window(input);
  for (const auto& [field, text] : typed) window.set(field, text);
  Outcome outcome;
  outcome.message =
      isAdditive ? window.press(additive(curve, path)) : window.press(multiplicative(curve, path));
  for (int number = 1; number <= 26; ++number)
    outcome.texts.push_back(window.text(static_cast<Field>(number)));
  outcome.shape1 = window.swatches.fillColor(Swatch::Shape1);
  outcome.shape2 = window.swatches.fillColor(Swatch::Shape2);
  outcome.displayed = window.displayed();
  outcome.work = window.work();
  return outcome;
}

class RandomCases {
 public:
  explicit RandomCases(std::uint32_t seed) : random_(seed) {}

  int below(int bound) { return random_.below(static_cast<std::uint32_t>(bound)); }

  Picture picture() {
    const std::int32_t width = 1 + below(9);
    const std::int32_t height = 1 + below(7);
    if (below(4) == 0) {
      std::vector<PackedColor> palette;
      for (int grey = 0; grey < 256; grey += 1 + below(40))
        palette.push_back(packColor(grey, grey, grey));
      Picture grey = Picture::greyPalette(width, height, palette);
      for (std::int32_t x = 0; x < width; ++x) {
        for (std::int32_t y = 0; y < height; ++y) {
          const int value = below(256);
          grey.writePixel(x, y, packColor(value, value, value));
        }
      }
      return grey;
    }
    Picture direct = Picture::directColour(width, height);
    for (std::int32_t x = 0; x < width; ++x) {
      for (std::int32_t y = 0; y < height; ++y)
        direct.writePixel(x, y, packColor(below(256), below(256), below(256)));
    }
    return direct;
  }

  // Mostly ordinary values, sometimes the extremes that make the arithmetic fail.
  std::string channelValue() {
    const char* const extremes[] = {"0", "255", "-3", "300", "1", "128"};
    return below(3) == 0 ? extremes[below(6)] : std::to_string(below(256));
  }
  std::string gamma() {
    const char* const extremes[] = {"0", "1", "2", "0.01", "0.5", "-1", "-2.2", "40", "1e-3"};
    return below(3) == 0 ? extremes[below(9)] : std::to_string(0.3 + below(400) / 100.0);
  }
  std::string luminance() {
    const char* const extremes[] = {"0", "1e-300", "-5", "1e300", "1"};
    return below(4) == 0 ? extremes[below(5)] : std::to_string(0.5 + below(20000) / 100.0);
  }

 private:
  TestRandom random_;
};

TEST(PixelPaths, TablesMatchThePixelByPixelReference) {
  RandomCases random(2024);
  int failures = 0;
  for (int trial = 0; trial < 600; ++trial) {
    const Picture input = random.picture();
    std::vector<std::pair<Field, std::string>> typed;
    for (int number : {5, 6, 7, 10, 11, 12, 14, 15, 16})
      typed.emplace_back(static_cast<Field>(number), random.channelValue());
    for (int number : {21, 22, 23}) typed.emplace_back(static_cast<Field>(number), random.gamma());
    for (int number : {24, 25, 26})
      typed.emplace_back(static_cast<Field>(number), random.luminance());
    const bool isAdditive = trial % 2 == 0;
    const CurveKind curve = (trial / 2) % 2 == 0 ? CurveKind::Srgb : CurveKind::Measured;
    const Outcome tables = pressOnce(input, typed, isAdditive, curve, PixelPath::Tables);
    const Outcome reference = pressOnce(input, typed, isAdditive, curve, PixelPath::Reference);
    ASSERT_TRUE(tables == reference) << "trial " << trial << ": tables '" << tables.message
                                     << "', reference '" << reference.message << "'";
    failures += tables.message.empty() ? 0 : 1;
  }
  // The random fields must exercise both outcomes.
  EXPECT_GT(failures, 30);
  EXPECT_LT(failures, 570);
}

}  // namespace
}  // namespace unveil
