// Removing an additive veil.
//
// Per channel and in linear light, an observed value is T % of the scene's
// value plus (100 − T) % of the veil colour's value. The white point is taken
// as a scene white of full scale seen through the veil, the black point as a
// scene black of 0; so the white-minus-black span in percent of full scale
// estimates T, the black point over the veil's share gives the veil colour,
// and each pixel is solved for its scene value. M is the curve's maximum
// luminance (1 for sRGB):
//
//   T      = max(0.00001, span R, span G, span B), span = (lumB0 − lumD0) × 100 ÷ M
//   lumST  = lumD0 × 100 ÷ (100 − T), at least 0          (T capped below 100)
//   lumSO  = (lum × 100 − (100 − T) × lumST) ÷ T, at least 0

#include "additive_inversion.h"

#include <array>
#include <memory>

#include "channel_range.h"
#include "power.h"

namespace unveil {

namespace {

constexpr double kTransparencyFloor = 0.00001;
constexpr double kTransparencyCap = 99.99999;

class AdditiveFormulas final : public ChannelFormulas {
 public:
  AdditiveFormulas(const std::array<ToneCurve, 3>& curves, StoredDouble T,
                   const std::array<StoredDouble, 3>& lumST)
      : curves_(curves), T_(T), lumST_(lumST) {}

  StoredDouble toLinear(int channel, std::int32_t value) const override {
    return curves_[channel].toLinear(value);
  }

  std::int64_t solve(int channel, StoredDouble lum) const override {
    // (lum × 100 − (100 − T) × lumST) ÷ T
    StoredDouble lumSO = (lum * 100 - (100 - T_) * lumST_[channel]) / T_;
    if (lumSO < 0) lumSO = 0.0;
    return curves_[channel].toValue(lumSO);
  }

 private:
  std::array<ToneCurve, 3> curves_;
  StoredDouble T_;
  std::array<StoredDouble, 3> lumST_;
};

}  // namespace

const Inversion kAdditiveInversion{"additive", &kAdditivePanel, &estimateAdditiveInversion};

Estimate estimateAdditiveInversion(const PressInputs& inputs, EstimateDisplay& display) {
  const std::array<ToneCurve, 3>& curves = inputs.curves;
  std::array<StoredDouble, 3> lumB0{};
  std::array<StoredDouble, 3> lumD0{};
  for (int channel = 0; channel < 3; ++channel)
    lumB0[channel] = curves[channel].toLinear(inputs.white[channel]);
  for (int channel = 0; channel < 3; ++channel)
    lumD0[channel] = curves[channel].toLinear(inputs.black[channel]);

  // The largest of the floor and the three spans, by strict comparisons.
  StoredDouble T = kTransparencyFloor;
  for (int channel = 0; channel < 3; ++channel) {
    // (lumB0 − lumD0) × 100 ÷ M
    const StoredDouble span =
        (lumB0[channel] - lumD0[channel]) * 100 / curves[channel].maxLuminance();
    if (span > T) T = span;
  }
  Estimate estimate;
  // Shown before the cap, so it may read above 100.
  estimate.transparency = Round(T);
  display.showTransparency(estimate.transparency);
  // Keeps 100 − T above 0.
  if (T >= 100) T = kTransparencyCap;

  std::array<StoredDouble, 3> lumST{};
  for (int channel = 0; channel < 3; ++channel) {
    // lumD0 × 100 ÷ (100 − T)
    lumST[channel] = lumD0[channel] * 100 / (100 - T);
    if (lumST[channel] < 0) lumST[channel] = 0.0;
    estimate.colour[channel] =
        clampChannel(curves[channel].toValue(lumST[channel]), curves[channel].channelMaximum());
    display.showColour(channel, estimate.colour[channel]);
  }
  // The swatch is 8-bit whatever the picture's depth.
  std::array<std::int32_t, 3> swatch{};
  for (int channel = 0; channel < 3; ++channel)
    swatch[channel] = toEightBits(estimate.colour[channel], curves[channel].channelMaximum());
  display.showSwatch(packColor(swatch[0], swatch[1], swatch[2]));
  estimate.formulas = std::make_unique<AdditiveFormulas>(curves, T, lumST);
  return estimate;
}

}  // namespace unveil
