// Removing a multiplicative filter.
//
// Per channel and in linear light, a scene value seen through the filter is
// multiplied by T % + (100 − T) % × f, f being the filter colour as a
// fraction of full scale. The white point's smallest proportion of full
// scale, in percent, estimates T; each channel's proportion then gives the
// filter colour, and every pixel is divided by its channel's factor. M is
// the curve's maximum luminance (1 for sRGB):
//
//   P      = lumB0 ÷ M                      T = min(1, P R, P G, P B) × 100
//   lumST  = ((lumB0 × 100 ÷ M − T) × M) ÷ (100 − T)
//   lumSO  = (lum × 100) ÷ ((100 − T) × (lumST ÷ M) + T)
//
// The black point takes no part.

#include "multiplicative_inversion.h"

#include <array>
#include <memory>

#include "channel_range.h"
#include "power.h"

namespace unveil {

namespace {

constexpr double kTransparencyCap = 99.9999;

class MultiplicativeFormulas final : public ChannelFormulas {
 public:
  MultiplicativeFormulas(const std::array<ToneCurve, 3>& curves, StoredDouble T,
                         const std::array<StoredDouble, 3>& lumST)
      : curves_(curves), T_(T), lumST_(lumST) {}

  StoredDouble toLinear(int channel, std::int32_t value) const override {
    return curves_[channel].toLinear(value);
  }

  std::int64_t solve(int channel, StoredDouble lum) const override {
    // (lum × 100) ÷ ((100 − T) × (lumST ÷ M) + T)
    const Extended divisor = (100 - T_) * (lumST_[channel] / curves_[channel].maxLuminance()) + T_;
    StoredDouble lumSO = (lum * 100) / divisor;
    if (lumSO < 0) lumSO = 0.0;
    return curves_[channel].toValue(lumSO);
  }

 private:
  std::array<ToneCurve, 3> curves_;
  StoredDouble T_;
  std::array<StoredDouble, 3> lumST_;
};

}  // namespace

const Inversion kMultiplicativeInversion{"multiplicative", &kMultiplicativePanel,
                                         &estimateMultiplicativeInversion};

Estimate estimateMultiplicativeInversion(const PressInputs& inputs, EstimateDisplay& display) {
  const std::array<ToneCurve, 3>& curves = inputs.curves;
  std::array<StoredDouble, 3> lumB0{};
  for (int channel = 0; channel < 3; ++channel)
    lumB0[channel] = curves[channel].toLinear(inputs.white[channel]);

  // The smallest of 1 and the three proportions; an equal value keeps it.
  StoredDouble leastProportion = 1.0;
  for (int channel = 0; channel < 3; ++channel) {
    // lumB0 ÷ M
    const StoredDouble proportion = lumB0[channel] / curves[channel].maxLuminance();
    if (proportion < leastProportion) leastProportion = proportion;
  }
  StoredDouble T = leastProportion * 100;
  Estimate estimate;
  // Shown before the limits.
  estimate.transparency = Round(T);
  display.showTransparency(estimate.transparency);
  // Keep 100 − T above 0.0001 and T at least 0.
  if (T >= 100) T = kTransparencyCap;
  if (T < 0) T = 0.0;

  std::array<StoredDouble, 3> lumST{};
  for (int channel = 0; channel < 3; ++channel) {
    // ((lumB0 × 100 ÷ M − T) × M) ÷ (100 − T)
    const StoredDouble M = curves[channel].maxLuminance();
    lumST[channel] = ((lumB0[channel] * 100 / M - T) * M) / (100 - T);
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
  estimate.formulas = std::make_unique<MultiplicativeFormulas>(curves, T, lumST);
  return estimate;
}

}  // namespace unveil
