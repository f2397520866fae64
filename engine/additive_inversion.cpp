// Removing an additive veil.
//
// Per channel and in linear light, an observed value is T % of the scene's
// value plus (100 − T) % of the veil colour's value. The white point is taken
// as a scene white of full scale seen through the veil, the black point as a
// scene black of 0; so the white-minus-black span in percent of full scale
// estimates T, the black point over the veil's share gives the veil colour,
// and each pixel is solved for its scene value:
//
//   T      = max(0.00001, span R, span G, span B), span = (lumB0 − lumD0) × 100 [÷ M]
//   lumST  = lumD0 × 100 ÷ (100 − T), at least 0          (T capped below 100)
//   lumSO  = (lum × 100 − (100 − T) × lumST) ÷ T, at least 0

#include <array>
#include <memory>

#include "actions.h"
#include "field_reading.h"
#include "number_text.h"
#include "pixel_inversion.h"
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

std::unique_ptr<ChannelFormulas> estimateAdditiveInversion(TextFields& fields, Swatches& swatches,
                                                           const std::string& decimalSeparator,
                                                           CurveKind curve) {
  const auto [curves, maxLuminance] =
      readPressCurves(fields, decimalSeparator, curve == CurveKind::Measured);
  const std::array<std::int32_t, 3> white =
      readIntegers(fields, Field::Edit5, Field::Edit6, Field::Edit7);
  const std::array<std::int32_t, 3> black =
      readIntegers(fields, Field::Edit10, Field::Edit11, Field::Edit12);

  std::array<StoredDouble, 3> lumB0{};
  std::array<StoredDouble, 3> lumD0{};
  for (int channel = 0; channel < 3; ++channel)
    lumB0[channel] = curves[channel].toLinear(white[channel]);
  for (int channel = 0; channel < 3; ++channel)
    lumD0[channel] = curves[channel].toLinear(black[channel]);

  // The largest of the floor and the three spans, by strict comparisons.
  StoredDouble T = kTransparencyFloor;
  for (int channel = 0; channel < 3; ++channel) {
    const StoredDouble span =
        curve == CurveKind::Srgb
            ? StoredDouble((lumB0[channel] - lumD0[channel]) * 100)
            : StoredDouble((lumB0[channel] - lumD0[channel]) * 100 / maxLuminance[channel]);
    if (span > T) T = span;
  }
  // Shown before the cap, so it may read above 100.
  fields.setText(Field::Edit4, IntToStr(Round(T)));
  // Keeps 100 − T above 0.
  if (T >= 100) T = kTransparencyCap;

  const Field colorFields[3] = {Field::Edit1, Field::Edit2, Field::Edit3};
  std::array<StoredDouble, 3> lumST{};
  std::array<std::int32_t, 3> ST{};
  for (int channel = 0; channel < 3; ++channel) {
    // lumD0 × 100 ÷ (100 − T)
    lumST[channel] = lumD0[channel] * 100 / (100 - T);
    if (lumST[channel] < 0) lumST[channel] = 0.0;
    ST[channel] = clampByte(curves[channel].toValue(lumST[channel]));
    fields.setText(colorFields[channel], IntToStr(ST[channel]));
  }
  swatches.setFillColor(Swatch::Shape1, packColor(ST[0], ST[1], ST[2]));
  return std::make_unique<AdditiveFormulas>(curves, T, lumST);
}

void runAdditiveInversion(ActionContext& context, CurveKind curve, PixelPath path) {
  const std::unique_ptr<ChannelFormulas> formulas =
      estimateAdditiveInversion(context.fields, context.swatches, context.decimalSeparator, curve);
  invertPixels(context.pictures.picture(Slot::Image1), context.pictures.picture(Slot::Image3),
               *formulas, path);
  context.pictures.copy(Slot::Image1, Slot::Image3);
}

}  // namespace unveil
