#include "tone_curve.h"

#include <stdexcept>

#include "power.h"

namespace unveil {

namespace {

// Extended constants nearest to the decimals of the sRGB definition.
constexpr Extended kDecodingThreshold = 0.04045L;
constexpr Extended kOffset = 0.055L;
constexpr Extended kScale = 1.055L;
// N × 12.92 as one literal for each depth, never a product computed at run
// time: the linear segment divides the integer v by it, and 3294.6 is what
// the 8-bit arithmetic has always divided by.
constexpr Extended kLinearSegmentDivisor8 = 3294.6L;     // 255 × 12.92
constexpr Extended kLinearSegmentDivisor16 = 846712.2L;  // 65535 × 12.92
constexpr Extended kEncodingThreshold = 0.0031308L;
constexpr Extended kLinearSegmentSlope = 12.92L;
constexpr Extended kDecodingExponent = 2.4L;
// The extended value nearest to 5/12, not 1 ÷ 2.4 computed at run time.
constexpr Extended kEncodingExponent = 0.416666666666666666666666666666666667L;

void requireKnownDepth(std::int32_t channelMaximum) {
  if (channelMaximum != kChannelMaximum && channelMaximum != kDeepChannelMaximum) {
    throw std::invalid_argument("a tone curve's channel maximum is 255 or 65535");
  }
}

}  // namespace

StoredDouble SrgbCurve::toLinear(std::int32_t value) const {
  const Extended x = Extended(value) / channelMaximum;
  // x ≤ 0.04045: v ÷ (N × 12.92) (the integer v, not x ÷ 12.92)
  if (x <= kDecodingThreshold) {
    return Extended(value) /
           (channelMaximum == kChannelMaximum ? kLinearSegmentDivisor8 : kLinearSegmentDivisor16);
  }
  // ((x + 0.055) ÷ 1.055)^2.4
  return Power((x + kOffset) / kScale, kDecodingExponent);
}

std::int64_t SrgbCurve::toValue(StoredDouble linear) const {
  // L ≤ 0.0031308: (12.92 × L) × N
  if (linear <= kEncodingThreshold) return Round((kLinearSegmentSlope * linear) * channelMaximum);
  // ((L^(1/2.4) × 1.055) − 0.055) × N
  return Round(((Power(linear, kEncodingExponent) * kScale) - kOffset) * channelMaximum);
}

StoredDouble MeasuredCurve::toLinear(std::int32_t value) const {
  // (v ÷ N)^gamma × M
  return Power(Extended(value) / channelMaximum, gamma) * maximum;
}

std::int64_t MeasuredCurve::toValue(StoredDouble linear) const {
  // (L ÷ M)^(1 ÷ gamma) × N: L ÷ M first, then the reciprocal.
  const Extended relative = linear / maximum;
  const Extended reciprocalGamma = Extended(1) / gamma;
  return Round(Power(relative, reciprocalGamma) * channelMaximum);
}

ToneCurve ToneCurve::atChannelMaximum(std::int32_t channelMaximum) const {
  requireKnownDepth(channelMaximum);
  return std::visit(
      [channelMaximum](auto curve) {
        curve.channelMaximum = channelMaximum;
        return ToneCurve(curve);
      },
      curve_);
}

}  // namespace unveil
