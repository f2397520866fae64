// Removing a multiplicative filter.
//
// Per channel and in linear light, a scene value seen through the filter is
// multiplied by T % + (100 − T) % × f, f being the filter colour as a
// fraction of full scale. The white point's smallest proportion of full
// scale, in percent, estimates T; each channel's proportion then gives the
// filter colour, and every pixel is divided by its channel's factor:
//
//   P      = lumB0 [÷ M]                    T = min(1, P R, P G, P B) × 100
//   lumST  = (lumB0 × 100 − T) ÷ (100 − T)                    (sRGB)
//          = ((lumB0 × 100 ÷ M − T) × M) ÷ (100 − T)           (measured)
//   lumSO  = (lum × 100) ÷ ((100 − T) × lumST + T)             (sRGB)
//          = (lum × 100) ÷ ((100 − T) × (lumST ÷ M) + T)       (measured)
//
// The black point fields are read and must hold integers, but take no part.

#include <array>
#include <memory>

#include "actions.h"
#include "field_reading.h"
#include "number_text.h"
#include "pixel_inversion.h"
#include "power.h"

namespace unveil {

namespace {

constexpr double kTransparencyCap = 99.9999;

class MultiplicativeFormulas final : public ChannelFormulas {
 public:
  MultiplicativeFormulas(CurveKind curve, const std::array<ToneCurve, 3>& curves,
                         const std::array<StoredDouble, 3>& maxLuminance, StoredDouble T,
                         const std::array<StoredDouble, 3>& lumST)
      : curve_(curve), curves_(curves), maxLuminance_(maxLuminance), T_(T), lumST_(lumST) {}

  StoredDouble toLinear(int channel, std::int32_t value) const override {
    return curves_[channel].toLinear(value);
  }

  std::int64_t solve(int channel, StoredDouble lum) const override {
    const Extended divisor = curve_ == CurveKind::Srgb
                                 ? (100 - T_) * lumST_[channel] + T_
                                 : (100 - T_) * (lumST_[channel] / maxLuminance_[channel]) + T_;
    StoredDouble lumSO = (lum * 100) / divisor;
    if (lumSO < 0) lumSO = 0.0;
    return curves_[channel].toValue(lumSO);
  }

 private:
  CurveKind curve_;
  std::array<ToneCurve, 3> curves_;
  std::array<StoredDouble, 3> maxLuminance_;
  StoredDouble T_;
  std::array<StoredDouble, 3> lumST_;
};

}  // namespace

std::unique_ptr<ChannelFormulas> estimateMultiplicativeInversion(
    TextFields& fields, Swatches& swatches, const std::string& decimalSeparator, CurveKind curve) {
  const auto [curves, maxLuminance] =
      readPressCurves(fields, decimalSeparator, curve == CurveKind::Measured);
  const std::array<std::int32_t, 3> white =
      readIntegers(fields, Field::Edit14, Field::Edit15, Field::Edit16);
  readIntegers(fields, Field::Edit17, Field::Edit18, Field::Edit19);

  std::array<StoredDouble, 3> lumB0{};
  for (int channel = 0; channel < 3; ++channel)
    lumB0[channel] = curves[channel].toLinear(white[channel]);

  // The smallest of 1 and the three proportions; an equal value keeps it.
  StoredDouble leastProportion = 1.0;
  for (int channel = 0; channel < 3; ++channel) {
    const StoredDouble proportion = curve == CurveKind::Srgb
                                        ? lumB0[channel]
                                        : StoredDouble(lumB0[channel] / maxLuminance[channel]);
    if (proportion < leastProportion) leastProportion = proportion;
  }
  StoredDouble T = leastProportion * 100;
  // Shown before the limits.
  fields.setText(Field::Edit20, IntToStr(Round(T)));
  // Keep 100 − T above 0.0001 and T at least 0.
  if (T >= 100) T = kTransparencyCap;
  if (T < 0) T = 0.0;

  const Field colorFields[3] = {Field::Edit8, Field::Edit9, Field::Edit13};
  std::array<StoredDouble, 3> lumST{};
  std::array<std::int32_t, 3> ST{};
  for (int channel = 0; channel < 3; ++channel) {
    if (curve == CurveKind::Srgb) {
      // (lumB0 × 100 − T) ÷ (100 − T)
      lumST[channel] = (lumB0[channel] * 100 - T) / (100 - T);
    } else {
      // ((lumB0 × 100 ÷ M − T) × M) ÷ (100 − T)
      const StoredDouble M = maxLuminance[channel];
      lumST[channel] = ((lumB0[channel] * 100 / M - T) * M) / (100 - T);
    }
    if (lumST[channel] < 0) lumST[channel] = 0.0;
    ST[channel] = clampByte(curves[channel].toValue(lumST[channel]));
    fields.setText(colorFields[channel], IntToStr(ST[channel]));
  }
  swatches.setFillColor(Swatch::Shape2, packColor(ST[0], ST[1], ST[2]));

  return std::make_unique<MultiplicativeFormulas>(curve, curves, maxLuminance, T, lumST);
}

void runMultiplicativeInversion(ActionContext& context, CurveKind curve, PixelPath path) {
  const std::unique_ptr<ChannelFormulas> formulas = estimateMultiplicativeInversion(
      context.fields, context.swatches, context.decimalSeparator, curve);
  invertPixels(context.pictures.picture(Slot::Image1), context.pictures.picture(Slot::Image3),
               *formulas, path);
  context.pictures.copy(Slot::Image1, Slot::Image3);
}

}  // namespace unveil
