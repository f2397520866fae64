// The veil model inverts: a known layer laid over a smooth scene with the
// forward model in linear light comes off again when the inversion is pressed
// with the white and black points that the layer makes of the scene's white
// and black.
//
// Forward models, per channel, T in percent and colours in linear light:
//
//   additive veil:          observed = T% × scene + (100 − T)% × veil
//   multiplicative filter:  observed = scene × (T% + (100 − T)% × filter)
//
// (with the measured curves the filter is in units of the maximum luminance
// M, so the factor reads T% + (100 − T)% × filter ÷ M). The scene's white is
// 255 and its black 0 in every channel.
//
// Tolerance. The observed picture holds 8-bit values, so scene values that
// the layer maps to the same observed value cannot be told apart again: a
// dark scene under a strong veil merges several values into one. The result
// must lie in the range of scene values that share its pixel's observed
// value, or one step beyond it: the estimate itself comes from the 8-bit
// white and black points, and the result is rounded once more. The forward
// model here is plain double arithmetic, independent of the engine's curves.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "actions.h"
#include "additive_inversion.h"
#include "failure.h"
#include "multiplicative_inversion.h"
#include "plain_window.h"

namespace unveil {
namespace {

using ChannelValues = std::array<int, 3>;

enum class Layer { AdditiveVeil, MultiplicativeFilter };

// The measured curves typed into the gamma and luminance fields, written so
// that their texts are exactly these numbers.
constexpr std::array<double, 3> kGamma = {2.2, 1.8, 2.0};
constexpr std::array<double, 3> kMaxLuminance = {60, 150, 12};
const std::array<std::string, 3> kGammaTexts = {"2.2", "1.8", "2"};
const std::array<std::string, 3> kMaxLuminanceTexts = {"60", "150", "12"};

// A channel's curve in double arithmetic: value 0..255 to linear light and
// back, the sRGB curve on a scale where 255 is 1, or (v ÷ 255)^gamma × M.
struct ForwardCurve {
  CurveKind kind;
  int channel;

  double toLinear(int value) const {
    const double x = value / 255.0;
    if (kind == CurveKind::Measured) return std::pow(x, kGamma[channel]) * kMaxLuminance[channel];
    return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
  }
  int toValue(double linear) const {
    double x = 0;
    if (kind == CurveKind::Measured)
      x = std::pow(linear / kMaxLuminance[channel], 1 / kGamma[channel]);
    else
      x = linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
    return std::clamp(static_cast<int>(std::lround(x * 255)), 0, 255);
  }
  // Linear light of full scale: what the filter colour is a fraction of.
  double fullScale() const { return kind == CurveKind::Measured ? kMaxLuminance[channel] : 1; }
};

struct LayerCase {
  const char* name;
  Layer layer;
  CurveKind curve;
  int transparency;      // T, in percent
  ChannelValues colour;  // the veil's or filter's colour as channel values
};

// The observed channel value of a scene value under the case's layer.
int observe(const LayerCase& c, int channel, int sceneValue) {
  const ForwardCurve curve{c.curve, channel};
  const double share = c.transparency / 100.0;
  const double colour = curve.toLinear(c.colour[channel]);
  const double scene = curve.toLinear(sceneValue);
  if (c.layer == Layer::AdditiveVeil) return curve.toValue(share * scene + (1 - share) * colour);
  return curve.toValue(scene * (share + (1 - share) * colour / curve.fullScale()));
}

// R and G sweep every value across and down; B falls along the diagonal.
ChannelValues sceneAt(std::int32_t x, std::int32_t y) {
  return {x, y, 255 - (x + y) / 2};
}

Picture veiledScene(const LayerCase& c) {
  Picture picture = Picture::directColour(256, 256);
  for (std::int32_t x = 0; x < 256; ++x) {
    for (std::int32_t y = 0; y < 256; ++y) {
      const ChannelValues scene = sceneAt(x, y);
      picture.writePixel(
          x, y,
          packColor(observe(c, 0, scene[0]), observe(c, 1, scene[1]), observe(c, 2, scene[2])));
    }
  }
  return picture;
}

// What a press shows and the picture it leaves on display.
struct PressOutcome {
  std::string failure;  // "" when the press completes
  std::string transparency;
  std::array<std::string, 3> colour;
  Picture displayed;
};

// Loads `picture`, types the points and the measured curves into the panel of
// the layer's inversion, and presses it.
PressOutcome pressInversion(Layer layer, CurveKind curve, const Picture& picture,
                            const ChannelValues& white, const ChannelValues& black) {
  PlainTextFields fields;
  PlainSwatches swatches;
  PictureSlots pictures(picture);
  ActionContext context{fields, swatches, pictures, "."};

  const Inversion& inversion =
      layer == Layer::AdditiveVeil ? kAdditiveInversion : kMultiplicativeInversion;
  const InversionPanel& panel = *inversion.panel;
  for (int channel = 0; channel < 3; ++channel) {
    fields.setText(panel.white[channel], std::to_string(white[channel]));
    fields.setText(panel.black[channel], std::to_string(black[channel]));
    fields.setText(kCurvePanel.gamma[channel], kGammaTexts[channel]);
    fields.setText(kCurvePanel.maxLuminance[channel], kMaxLuminanceTexts[channel]);
  }

  PressOutcome outcome;
  try {
    runInversion(context, inversion, curve);
  } catch (const Failure& failure) {
    outcome.failure = failure.what();
  }
  outcome.transparency = fields.text(panel.transparency);
  for (int channel = 0; channel < 3; ++channel)
    outcome.colour[channel] = fields.text(panel.colour[channel]);
  outcome.displayed = pictures.picture(Slot::Image1);
  return outcome;
}

int channelOf(PackedColor color, int channel) {
  const Channels channels = splitColor(color);
  return channel == 0 ? channels.R : channel == 1 ? channels.G : channels.B;
}

// Each case's T stays where the 8-bit white and black points estimate it to
// within the tolerance: the smaller T, the more their rounding weighs. Each
// filter blocks one channel's own colour entirely (a colour value of 0), so
// that channel's white point is T% of full scale and the estimate shows T.
const LayerCase kCases[] = {
    {"blue-grey veil, sRGB", Layer::AdditiveVeil, CurveKind::Srgb, 80, {200, 120, 40}},
    {"strong sky-blue veil, sRGB", Layer::AdditiveVeil, CurveKind::Srgb, 40, {90, 160, 230}},
    {"orange veil, measured curves", Layer::AdditiveVeil, CurveKind::Measured, 60, {200, 120, 40}},
    {"amber filter, sRGB", Layer::MultiplicativeFilter, CurveKind::Srgb, 60, {230, 150, 0}},
    {"cyan filter, measured curves",
     Layer::MultiplicativeFilter,
     CurveKind::Measured,
     40,
     {0, 180, 220}},
};

TEST(VeilModel, TheSceneComesBackWithinRounding) {
  for (const LayerCase& c : kCases) {
    ChannelValues white{};
    ChannelValues black{};
    // The scene values whose observed value is v, per channel: lowest[v]..highest[v].
    std::array<std::array<int, 256>, 3> lowest{};
    std::array<std::array<int, 256>, 3> highest{};
    for (int channel = 0; channel < 3; ++channel) {
      white[channel] = observe(c, channel, 255);
      black[channel] = observe(c, channel, 0);
      lowest[channel].fill(256);
      highest[channel].fill(-1);
      for (int scene = 0; scene < 256; ++scene) {
        const int observed = observe(c, channel, scene);
        lowest[channel][observed] = std::min(lowest[channel][observed], scene);
        highest[channel][observed] = std::max(highest[channel][observed], scene);
      }
    }

    const Picture veiled = veiledScene(c);
    const PressOutcome outcome = pressInversion(c.layer, c.curve, veiled, white, black);
    ASSERT_EQ(outcome.failure, "") << c.name;

    EXPECT_EQ(outcome.transparency, std::to_string(c.transparency)) << c.name;
    // The colour comes from one 8-bit point divided by the layer's share,
    // 100 − T, so its rounding may grow to two steps.
    for (int channel = 0; channel < 3; ++channel) {
      EXPECT_NEAR(std::stoi(outcome.colour[channel]), c.colour[channel], 2)
          << c.name << ", channel "
          << "RGB"[channel];
    }

    int misses = 0;
    for (std::int32_t x = 0; x < 256 && misses < 5; ++x) {
      for (std::int32_t y = 0; y < 256 && misses < 5; ++y) {
        const ChannelValues scene = sceneAt(x, y);
        for (int channel = 0; channel < 3; ++channel) {
          const int observed = channelOf(veiled.readPixel(x, y), channel);
          const int result = channelOf(outcome.displayed.readPixel(x, y), channel);
          const int low = std::max(0, lowest[channel][observed] - 1);
          const int high = std::min(255, highest[channel][observed] + 1);
          if (result >= low && result <= high) continue;
          ++misses;
          ADD_FAILURE() << c.name << ", pixel (" << x << ", " << y << ") channel "
                        << "RGB"[channel] << ": scene " << scene[channel] << ", observed "
                        << observed << ", inverted " << result << ", expected " << low << ".."
                        << high;
        }
      }
    }
  }
}

}  // namespace
}  // namespace unveil
