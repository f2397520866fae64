#pragma once

// Tone curves: between an 8-bit channel value and linear light.
//
// SrgbCurve is the sRGB transfer curve, the same for the three channels, on a
// relative scale where value 255 is linear 1. MeasuredCurve is a display's
// measured curve for one channel: value v gives (v ÷ 255)^gamma × M, where M
// is the luminance that value 255 produces, so linear values are in the
// units of M.
//
// toLinear gives a stored double; toValue reads a stored double and gives
// the rounded (ties to even) but unclamped channel value as a 64-bit integer.
// Everything in between is extended precision (see extended.h); the
// literals are the extended values nearest to the decimals written.

#include <cstdint>
#include <variant>

#include "extended.h"

namespace unveil {

struct SrgbCurve {
  // x = v ÷ 255; x ≤ 0.04045: v ÷ 3294.6; else ((x + 0.055) ÷ 1.055)^2.4.
  StoredDouble toLinear(std::int32_t value) const;
  // L ≤ 0.0031308: Round((12.92 × L) × 255);
  // else Round(((L^(1/2.4) × 1.055) − 0.055) × 255).
  std::int64_t toValue(StoredDouble linear) const;
};

struct MeasuredCurve {
  StoredDouble gamma;
  StoredDouble maxLuminance;

  // Power(v ÷ 255, gamma) × maxLuminance.
  StoredDouble toLinear(std::int32_t value) const;
  // Round(Power(L ÷ maxLuminance, 1 ÷ gamma) × 255), the reciprocal taken
  // afresh at every call.
  std::int64_t toValue(StoredDouble linear) const;
};

// One channel's curve, of either kind.
class ToneCurve {
 public:
  ToneCurve(SrgbCurve curve) : curve_(curve) {}
  ToneCurve(MeasuredCurve curve) : curve_(curve) {}

  StoredDouble toLinear(std::int32_t value) const {
    return std::visit([value](const auto& curve) { return curve.toLinear(value); }, curve_);
  }
  std::int64_t toValue(StoredDouble linear) const {
    return std::visit([linear](const auto& curve) { return curve.toValue(linear); }, curve_);
  }

 private:
  std::variant<SrgbCurve, MeasuredCurve> curve_;
};

}  // namespace unveil
