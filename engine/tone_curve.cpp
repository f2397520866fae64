#include "tone_curve.h"

#include "channel_range.h"
#include "power.h"

namespace unveil {

namespace {

// Extended constants nearest to the decimals of the sRGB definition.
constexpr Extended kDecodingThreshold = 0.04045L;
constexpr Extended kOffset = 0.055L;
constexpr Extended kScale = 1.055L;
// 255 × 12.92 as one constant: the linear segment divides v by it.
static_assert(kChannelMaximum == 255, "the linear segment's divisor is 255 × 12.92");
constexpr Extended kLinearSegmentDivisor = 3294.6L;
constexpr Extended kEncodingThreshold = 0.0031308L;
constexpr Extended kLinearSegmentSlope = 12.92L;
constexpr Extended kDecodingExponent = 2.4L;
// The extended value nearest to 5/12, not 1 ÷ 2.4 computed at run time.
constexpr Extended kEncodingExponent = 0.416666666666666666666666666666666667L;

}  // namespace

StoredDouble SrgbCurve::toLinear(std::int32_t value) const {
  const Extended x = Extended(value) / kChannelMaximum;
  // x ≤ 0.04045: v ÷ 3294.6 (the integer v, not x ÷ 12.92)
  if (x <= kDecodingThreshold) return Extended(value) / kLinearSegmentDivisor;
  // ((x + 0.055) ÷ 1.055)^2.4
  return Power((x + kOffset) / kScale, kDecodingExponent);
}

std::int64_t SrgbCurve::toValue(StoredDouble linear) const {
  // L ≤ 0.0031308: (12.92 × L) × 255
  if (linear <= kEncodingThreshold) return Round((kLinearSegmentSlope * linear) * kChannelMaximum);
  // ((L^(1/2.4) × 1.055) − 0.055) × 255
  return Round(((Power(linear, kEncodingExponent) * kScale) - kOffset) * kChannelMaximum);
}

StoredDouble MeasuredCurve::toLinear(std::int32_t value) const {
  // (v ÷ 255)^gamma × M
  return Power(Extended(value) / kChannelMaximum, gamma) * maximum;
}

std::int64_t MeasuredCurve::toValue(StoredDouble linear) const {
  // (L ÷ M)^(1 ÷ gamma) × 255: L ÷ M first, then the reciprocal.
  const Extended relative = linear / maximum;
  const Extended reciprocalGamma = Extended(1) / gamma;
  return Round(Power(relative, reciprocalGamma) * kChannelMaximum);
}

}  // namespace unveil
